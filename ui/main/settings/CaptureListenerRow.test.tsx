import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, render, screen } from "@testing-library/react";
import { SettingsPanel } from "./SettingsPanel";
import { VisualPanel } from "../visual-panel/VisualPanel";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";
import { useVisualSettings } from "../../visual/useVisualSettings";
import { installFakeBridge, type FakeBridge } from "../../testing/fakeBridge";
import type { HookState } from "../../shell/bridgeTypes";

const FIX = "add your user to the input group: sudo usermod -aG input $USER, then log out and in";
const POINTER_NOTE = "On Wayland the floating keyboard follows the pointer only over programs running through XWayland.";

const counters = { hookRunning: true, nativeReady: true, eventsReceivedFromHook: 3, eventsSentToRenderer: 3 };
const x11Desktop: HookState = { ...counters, listener: "X11", waylandSession: false, inputDevicesDenied: false };
const waylandDevices: HookState = { ...counters, listener: "input devices", waylandSession: true, inputDevicesDenied: false };
const waylandDenied: HookState = { ...counters, listener: "X11", waylandSession: true, inputDevicesDenied: true };
const waylandNoDevices: HookState = { ...counters, listener: "X11", waylandSession: true, inputDevicesDenied: false };

describe("capture listener texts", () => {
  let bridge: FakeBridge;

  beforeEach(() => {
    useAudioSettings.getState().resetSettings();
    useVisualSettings.getState().resetVisual();
    bridge = installFakeBridge();
  });
  afterEach(() => bridge.uninstall());

  // Lets the host's answer arrive and the panel draw it.
  const answered = () => act(async () => {});

  const listenerRow = async () => (await screen.findByRole("group", { name: "Listener" })).textContent ?? "";

  it.each([
    ["an X11 desktop", x11Desktop, "X11", "Hears every program on this X11 desktop."],
    ["Wayland with readable devices", waylandDevices, "input devices", "nothing is stored or sent anywhere"],
    ["Wayland without device access", waylandDenied, "X11", "because your user may not read the input devices"],
    ["Wayland without devices", waylandNoDevices, "X11", "no input devices could be read"],
  ])("on %s the settings panel names the listener and why", async (_, state, name, text) => {
    bridge.answers.set("get_hook_state", state);
    render(<SettingsPanel />);
    const row = await listenerRow();
    expect(row).toContain(`Listener`);
    expect(row).toContain(name);
    expect(row).toContain(text);
    // The fix is offered exactly where it helps, and only there.
    if (state === waylandDenied) expect(row).toContain(`To hear every program, ${FIX}.`);
    else expect(row).not.toContain("usermod");
  });

  it("says nothing about a listener outside the desktop program", async () => {
    bridge.uninstall();
    render(<SettingsPanel />);
    await answered();
    expect(screen.queryByRole("group", { name: "Listener" })).toBeNull();
  });

  it.each([
    [x11Desktop, false],
    [waylandDevices, true],
    [waylandDenied, true],
  ])("the visual panel notes the pointer limit on Wayland only (%#)", async (state, shown) => {
    bridge.answers.set("get_hook_state", state);
    render(<VisualPanel />);
    await answered();
    expect(bridge.calls("get_hook_state")).toHaveLength(1);
    const toggle = screen.getByRole("switch", { name: "Floating Mini Keyboard" });
    const row = toggle.closest(".ctl-row")?.textContent ?? "";
    expect(row.includes(POINTER_NOTE)).toBe(shown);
    // The note is read out with the switch it qualifies.
    expect(toggle.getAttribute("aria-describedby")?.split(" ")).toHaveLength(shown ? 2 : 1);
  });
});
