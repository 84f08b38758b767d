import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { installFakeBridge, type FakeBridge } from "../../testing/fakeBridge";
import { PanelShownContext } from "../panelShown";
import { SettingsPanel } from "./SettingsPanel";
import { AutoMuteAppsRow } from "./AutoMuteAppsRow";
import { getDesktopAPI } from "../../shell/desktopAPI";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";
import { mergeStoredSettings } from "../../audio/settings/useAudioSettings";
import { useMuteState } from "../../audio/engine/muteState";
import { shortcutFromKey, shortcutLabel } from "./muteShortcutText";
import { BRIDGE_LIST_LIMIT } from "../../shell/bridgeContract";

/** The problem line a row shows (the control it describes reads it out). */
const shownProblem = () => document.querySelector(".ctl-problem") as HTMLElement;

const settle = () => act(async () => {});
const press = (
  code: string,
  modifiers: Partial<Record<"ctrlKey" | "altKey" | "shiftKey" | "metaKey", boolean>> = {},
  key = code.replace(/^Key/, "").toLowerCase(),
) => act(() => void fireEvent.keyDown(window, { code, key, ...modifiers }));

describe("mute settings", () => {
  let bridge: FakeBridge;
  beforeEach(() => {
    useAudioSettings.getState().resetSettings();
    useMuteState.setState({ muted: false, reason: "none" });
    bridge = installFakeBridge();
    bridge.answers.set("list_running_apps", [
      { app: "XTerm", title: "bash" },
      { app: "zoom", title: "Meeting" },
    ]);
  });
  afterEach(() => bridge.uninstall());

  it("records a new shortcut the host accepts, and keeps the old one when it refuses", async () => {
    render(<SettingsPanel />);
    await settle();
    const button = screen.getByRole("button", { name: /Change the mute shortcut, now Ctrl \+ Alt \+ M/ });
    fireEvent.click(button);
    expect(button.textContent).toBe("PRESS KEYS…");
    press("ControlLeft", { ctrlKey: true }, "Control");  // modifiers alone keep listening
    press("F8", { ctrlKey: true, shiftKey: true });
    await settle();
    expect(bridge.calls("set_mute_shortcut")).toEqual([{ shortcut: "Ctrl+Shift+F8" }]);
    expect(useAudioSettings.getState().settings.muteShortcut).toBe("Ctrl+Shift+F8");
    expect(button.textContent).toBe("Ctrl + Shift + F8");

    fireEvent.click(button);
    press("KeyQ");  // no modifier: would swallow typing
    await settle();
    expect(shownProblem().textContent).toBe("Hold Ctrl, Alt or Super together with the key.");

    bridge.answers.set("set_mute_shortcut", new Error("refused by the host"));
    fireEvent.click(button);
    press("KeyK", { altKey: true });
    await settle();
    expect(shownProblem().textContent).toBe("refused by the host");
    expect(useAudioSettings.getState().settings.muteShortcut).toBe("Ctrl+Shift+F8");
  });

  it("behind another tab the row stops listening; opened again it shows the shortcut, not the old problem", async () => {
    const panel = (shown: boolean) => (
      <PanelShownContext value={shown}>
        <SettingsPanel />
      </PanelShownContext>
    );
    const { rerender } = render(panel(true));
    await settle();
    const button = screen.getByRole("button", { name: /Change the mute shortcut/ });
    fireEvent.click(button);
    press("KeyQ");
    await settle();
    expect(shownProblem().textContent).toBe("Hold Ctrl, Alt or Super together with the key.");
    fireEvent.click(button);
    expect(button.textContent).toBe("PRESS KEYS…");

    rerender(panel(false));
    press("F8", { ctrlKey: true, shiftKey: true });
    await settle();
    expect(bridge.calls("set_mute_shortcut")).toEqual([]);

    rerender(panel(true));
    expect(button.textContent).toBe("Ctrl + Alt + M");
    expect(document.querySelector(".ctl-problem")).toBeNull();
  });

  it("offers the running programs for the auto-mute list and tells the switch state", async () => {
    useAudioSettings.getState().updateSettings({ autoMuteApps: ["xterm"] });
    render(<SettingsPanel />);
    await settle();
    // A program already listed (any case) is not offered again.
    const list = screen.getByRole("combobox", { name: "Program with a window open" }) as HTMLSelectElement;
    expect([...list.options].map((option) => option.textContent)).toEqual(["zoom — Meeting"]);
    fireEvent.click(screen.getByRole("button", { name: "ADD" }));
    expect(useAudioSettings.getState().settings.autoMuteApps).toEqual(["xterm", "zoom"]);
    fireEvent.click(screen.getByRole("button", { name: "Remove xterm" }));
    expect(useAudioSettings.getState().settings.autoMuteApps).toEqual(["zoom"]);

    const muteSwitch = screen.getByRole("switch", { name: "Mute Sonitap" });
    expect(muteSwitch.getAttribute("aria-checked")).toBe("false");
    act(() => useMuteState.setState({ muted: true, reason: "fullscreen" }));
    expect(muteSwitch.getAttribute("aria-checked")).toBe("true");
    expect(muteSwitch.closest(".ctl-row")?.textContent).toContain("Muted while a full-screen window has the focus");
    fireEvent.click(muteSwitch);
    expect(bridge.calls("set_muted")).toEqual([{ muted: false }]);
    expect(screen.getByRole("switch", { name: "Mute in Full Screen" }).getAttribute("aria-checked")).toBe("false");
  });

  it("keeps only program names from a stored list, and no more of them than the host takes", () => {
    expect(mergeStoredSettings({ autoMuteApps: ["a", 3, null, "b"] }).autoMuteApps).toEqual(["a", "b"]);
    expect(mergeStoredSettings({ autoMuteApps: { a: 1 } }).autoMuteApps).toEqual([]);
    const huge = Array.from({ length: 100_000 }, (_, i) => `app${i}`);
    const kept = mergeStoredSettings({ autoMuteApps: [7, ...huge] }).autoMuteApps;
    expect(kept).toEqual(huge.slice(0, BRIDGE_LIST_LIMIT));
  });

  it("a full auto-mute list says so and takes no more programs", async () => {
    const full = Array.from({ length: BRIDGE_LIST_LIMIT }, (_, i) => `app${i}`);
    const row = (apps: string[]) => <AutoMuteAppsRow api={getDesktopAPI()!} apps={apps} onChange={() => {}} />;
    // Queried by text: the role queries walk every one of the list's buttons.
    const { container, rerender } = render(row(full));
    await settle();
    const add = () => screen.getByText("ADD") as HTMLButtonElement;
    expect(container.querySelector("[role=note]")?.textContent).toBe(
      `The list is full: Sonitap keeps the first ${BRIDGE_LIST_LIMIT} programs. Remove one to add another.`,
    );
    expect(add().disabled).toBe(true);
    rerender(row(full.slice(1)));
    expect(container.querySelector("[role=note]")).toBeNull();
    expect(add().disabled).toBe(false);
  });

  it.each([
    ["Ctrl+Alt+KeyM", "Ctrl + Alt + M"],
    ["Super+Digit1", "Super + 1"],
    ["", "None"],
  ])("shows %s as %s", (shortcut, label) => expect(shortcutLabel(shortcut)).toBe(label));

  it("turns key presses into shortcuts", () => {
    const key = (code: string, key: string, mods = {}) =>
      shortcutFromKey({ code, key, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods });
    expect(key("KeyM", "m", { ctrlKey: true, altKey: true })).toBe("Ctrl+Alt+KeyM");
    expect(key("AltLeft", "Alt", { altKey: true })).toBe("");
    expect(key("MetaRight", "Meta", { metaKey: true })).toBe("");
    expect(key("KeyM", "M", { shiftKey: true })).toBeNull();
  });
});
