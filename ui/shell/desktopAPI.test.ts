import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../testing/fakeBridge";
import { getDesktopAPI, isDesktopShell, notifyRendererReady } from "./desktopAPI";

let bridge: FakeBridge | undefined;

afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
});

const flush = async () => {
  for (let i = 0; i < 5; i++) await Promise.resolve();
};

describe("bridge client", () => {
  it("is absent in an ordinary browser, and renderer-ready is not sent", () => {
    expect(isDesktopShell()).toBe(false);
    expect(getDesktopAPI()).toBeUndefined();
    expect(window.desktopAPI).toBeUndefined();
    expect(() => notifyRendererReady()).not.toThrow();
  });

  it("is built once and published under both names", () => {
    bridge = installFakeBridge();
    const api = getDesktopAPI();
    expect(api).toBeDefined();
    expect(getDesktopAPI()).toBe(api);
    expect(window.desktopAPI).toBe(api);
    expect(window.electronAPI).toBe(api);
  });

  it("sends each command with its named arguments and never surfaces a host failure", async () => {
    bridge = installFakeBridge();
    for (const command of ["window_close", "set_global_capture"]) bridge.answers.set(command, new Error("host says no"));
    const api = getDesktopAPI()!;
    api.minimize();
    api.maximize();
    api.close();
    api.close(true);
    api.setKeepMiniKeyboardOnClose(true);
    api.setMiniKeyboardOverlayVisible(false);
    api.setGlobalCapture(false);
    await flush();
    expect(bridge.invocations).toEqual([
      { command: "window_minimize" },
      { command: "window_toggle_maximize" },
      { command: "window_close", args: { keepMiniKeyboardOpen: false } },
      { command: "window_close", args: { keepMiniKeyboardOpen: true } },
      { command: "set_keep_mini_keyboard_on_close", args: { enabled: true } },
      { command: "set_mini_keyboard_overlay_visible", args: { visible: false } },
      { command: "set_global_capture", args: { enabled: false } },
    ]);
  });

  it("answers the hook state from the host and the resources path without it", async () => {
    bridge = installFakeBridge();
    const state = { hookRunning: true, nativeReady: true, eventsReceivedFromHook: 5, eventsSentToRenderer: 4 };
    bridge.answers.set("get_hook_state", state);
    const api = getDesktopAPI()!;
    await expect(api.getHookState()).resolves.toEqual(state);
    await expect(api.getResourcesPath()).resolves.toBe("/sounds");
    expect(bridge.invocations.map((call) => call.command)).toEqual(["get_hook_state"]);
  });

  it("asks the host for Start with Desktop and passes its refusal on", async () => {
    bridge = installFakeBridge();
    const api = getDesktopAPI()!;
    bridge.answers.set("get_start_with_desktop", true);
    bridge.answers.set("set_start_with_desktop", false);
    await expect(api.getStartWithDesktop()).resolves.toBe(true);
    await expect(api.setStartWithDesktop(false)).resolves.toBe(false);
    bridge.answers.set("set_start_with_desktop", new Error("Could not turn on Start with Desktop: no."));
    await expect(api.setStartWithDesktop(true)).rejects.toThrow("Could not turn on Start with Desktop: no.");
    expect(bridge.calls("set_start_with_desktop")).toEqual([{ enabled: false }, { enabled: true }]);
  });

  it("asks the host whether a sound card is there", async () => {
    bridge = installFakeBridge();
    const api = getDesktopAPI()!;
    bridge.answers.set("get_sound_card_present", true);
    await expect(api.getSoundCardPresent()).resolves.toBe(true);
    bridge.answers.set("get_sound_card_present", false);
    await expect(api.getSoundCardPresent()).resolves.toBe(false);
  });

  it("hands subscribers the payload alone until they unsubscribe", async () => {
    bridge = installFakeBridge();
    const api = getDesktopAPI()!;
    const keys = vi.fn();
    const unsubscribe = api.onGlobalKey(keys);
    await flush();
    const payload = { type: "keydown", code: "KeyA", keycode: -1, rawcode: -1 };
    bridge.hostEmit("global-key", payload);
    unsubscribe();
    bridge.hostEmit("global-key", payload);
    expect(keys.mock.calls).toEqual([[payload]]);
    expect(bridge.listenerCount("global-key")).toBe(0);
  });

  it("never calls back once unsubscribed, even before the host confirmed the registration", async () => {
    bridge = installFakeBridge();
    bridge.holdRegistrations = true;
    const api = getDesktopAPI()!;
    const mouse = vi.fn();
    const unsubscribe = api.onGlobalMouse(mouse);
    expect(typeof unsubscribe).toBe("function");
    unsubscribe();
    await bridge.releaseRegistrations();
    bridge.hostEmit("global-mouse", { type: "mousedown", button: 1 });
    expect(mouse).not.toHaveBeenCalled();
    expect(bridge.listenerCount("global-mouse")).toBe(0);
  });

  it("delivers visual-settings-changed to the sending window too", async () => {
    bridge = installFakeBridge();
    const api = getDesktopAPI()!;
    const changed = vi.fn();
    api.onVisualSettingsChanged(changed);
    await flush();
    api.notifyVisualSettingsChanged();
    notifyRendererReady();
    expect(changed).toHaveBeenCalledTimes(1);
    expect(bridge.emitted.map((e) => e.event)).toEqual(["visual-settings-changed", "renderer-ready"]);
  });
});
