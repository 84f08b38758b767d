import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, fireEvent, render, screen } from "@testing-library/react";
import { DEFAULT_AUDIO_SETTINGS } from "../audio/settings/audioSettings";
import { applyMuteState } from "../audio/engine/muteState";
import { useAudioSettings } from "../audio/settings/useAudioSettings";
import { installFakeBridge, type FakeBridge } from "../testing/fakeBridge";
import { useVisualSettings } from "../visual/useVisualSettings";
import { DEFAULT_VISUAL_SETTINGS } from "../visual/visualSettings";
import { BOOT_DELAY_MS, MainInterface } from "./MainInterface";
import { PULSE_PERIOD_MS, PULSE_STEP_MS } from "./statusPulse";

vi.mock("../input/useBrimtone", async () => {
  const { createPressFigures } = await import("../input/pressFigures");
  const state = {
    figures: createPressFigures(),
    presses: { subscribe: () => () => {}, latest: () => null, publish: () => {} },
  };
  return { useBrimtone: () => state };
});
vi.mock("./settings/SettingsPanel", () => ({ SettingsPanel: () => <div data-testid="settings-panel" /> }));
vi.mock("./profiles/ProfilesPanel", () => ({ ProfilesPanel: () => <div data-testid="profiles-panel" /> }));
vi.mock("./visual-panel/VisualPanel", () => ({ VisualPanel: () => <div data-testid="visual-panel" /> }));

let bridge: FakeBridge | undefined;

beforeEach(() => {
  applyMuteState({ muted: false, reason: "none", cue: false });
  useAudioSettings.setState({ settings: { ...DEFAULT_AUDIO_SETTINGS }, loaded: true });
  useVisualSettings.setState({ visual: { ...DEFAULT_VISUAL_SETTINGS } });
});

afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.useRealTimers();
});

describe("start-up", () => {
  it("shows the loading screen until the settings are read, then fades in after the boot delay", () => {
    vi.useFakeTimers();
    useAudioSettings.setState({ loaded: false });
    render(<MainInterface />);
    expect(screen.getByText("INITIALIZING SOUND ENGINE...")).toBeTruthy();
    expect(screen.queryByTestId("main-interface")).toBeNull();

    act(() => useAudioSettings.setState({ loaded: true }));
    const frame = screen.getByTestId("main-interface");
    expect(screen.queryByText("INITIALIZING SOUND ENGINE...")).toBeNull();
    expect(frame.className).toContain("is-waiting");
    expect(frame.className).not.toContain("boot-in");

    act(() => vi.advanceTimersByTime(BOOT_DELAY_MS));
    expect(frame.className).toContain("boot-in");
    expect(frame.className).not.toContain("is-waiting");
  });

  it("lets assistive technology hear the monitor's volume and skip the keyboard picture", () => {
    render(<MainInterface />);
    const volume = screen.getByRole("slider", { name: "Volume" });
    expect(volume.getAttribute("aria-valuetext")).toBe(`${Math.round(DEFAULT_AUDIO_SETTINGS.volume * 100)}%`);
    expect(screen.getByTestId("keyboard-visualizer").closest("[aria-hidden='true']")).not.toBeNull();
  });

  it("turns the floating keyboard off when another program closes its window", () => {
    bridge = installFakeBridge();
    useVisualSettings.setState({ visual: { ...DEFAULT_VISUAL_SETTINGS, miniKeyboard: true } });
    useAudioSettings.setState({ settings: { ...DEFAULT_AUDIO_SETTINGS, keepMiniKeyboardOnClose: true } });
    render(<MainInterface />);
    return Promise.resolve().then(() => {
      act(() => bridge!.hostEmit("mini-keyboard-overlay-closed", {}));
      expect(useVisualSettings.getState().visual.miniKeyboard).toBe(false);
      expect(useAudioSettings.getState().settings.keepMiniKeyboardOnClose).toBe(false);
      expect(bridge!.calls("set_mini_keyboard_overlay_visible").at(-1)).toEqual({ visible: false });
    });
  });

  it("opens on the monitor; switching tabs shows one panel and keeps the others built but hidden", () => {
    render(<MainInterface />);
    const monitor = screen.getByTestId("monitor-panel");
    const tabs = ["MONITOR", "VISUAL", "PROFILES", "SETTINGS"].map((label) => screen.getByTitle(label));
    expect(tabs.map((tab) => tab.querySelector(".tab-short")?.textContent)).toEqual(["MON", "VIS", "PRO", "SET"]);
    // A tab never opened has no panel yet.
    expect(screen.queryByTestId("profiles-panel")).toBeNull();
    const shown = () =>
      ["monitor-panel", "visual-panel", "profiles-panel", "settings-panel"].filter((id) => {
        const panel = screen.queryByTestId(id);
        return panel?.closest(".tab-panel")?.classList.contains("is-open") === true;
      });

    fireEvent.click(screen.getByTitle("PROFILES"));
    const profiles = screen.getByTestId("profiles-panel");
    expect(shown()).toEqual(["profiles-panel"]);
    expect(screen.getByTitle("PROFILES").getAttribute("aria-selected")).toBe("true");

    fireEvent.click(screen.getByTitle("SETTINGS"));
    expect(shown()).toEqual(["settings-panel"]);
    fireEvent.click(screen.getByTitle("VISUAL"));
    expect(shown()).toEqual(["visual-panel"]);

    // Going back shows the very elements built on the first visit, not new ones.
    fireEvent.click(screen.getByTitle("PROFILES"));
    expect(screen.getByTestId("profiles-panel")).toBe(profiles);
    fireEvent.click(screen.getByTitle("MONITOR"));
    expect(screen.getByTestId("monitor-panel")).toBe(monitor);
    expect(shown()).toEqual(["monitor-panel"]);
  });

  it("background layers follow the visual switches; the vignette is always there", () => {
    render(<MainInterface />);
    const frame = screen.getByTestId("main-interface");
    const layers = () => [...frame.querySelectorAll("[data-layer]")].map((el) => el.getAttribute("data-layer"));
    expect(layers()).toEqual(["grid", "orbs"]);
    expect(frame.classList.contains("scanlines")).toBe(true);

    act(() => useVisualSettings.getState().applyTheme("rakta"));
    expect(layers()).toEqual(["orbs"]);
    expect(frame.classList.contains("scanlines")).toBe(false);
    expect(frame.classList.contains("vignette")).toBe(true);
    const orbs = [...frame.querySelectorAll<HTMLElement>(".bg-orb")].map((orb) => orb.style.color);
    expect(orbs).toEqual(["rgb(255, 17, 17)", "rgb(238, 0, 0)", "rgb(255, 68, 68)"]);
  });

  it("pulses the status dot in steps while the window has the focus and rests it in the background", () => {
    vi.useFakeTimers();
    const hasFocus = vi.spyOn(document, "hasFocus").mockReturnValue(true);
    render(<MainInterface />);
    const dot = document.querySelector<HTMLElement>(".title-status-dot")!;
    const opacity = () => dot.style.opacity;
    // Half a step more: the dot steps on the frame clock, whose first frame comes after the render.
    act(() => vi.advanceTimersByTime(PULSE_PERIOD_MS / 2 + PULSE_STEP_MS / 2));
    expect(Number(opacity())).toBeCloseTo(0.5, 2);

    hasFocus.mockReturnValue(false);
    act(() => void window.dispatchEvent(new Event("blur")));
    const rested = opacity();
    act(() => vi.advanceTimersByTime(PULSE_PERIOD_MS / 4));
    expect(opacity()).toBe(rested);

    hasFocus.mockReturnValue(true);
    act(() => void window.dispatchEvent(new Event("focus")));
    // It goes on from where it rested, back up to full opacity at the period's end.
    act(() => vi.advanceTimersByTime(PULSE_PERIOD_MS / 2 + PULSE_STEP_MS / 2));
    expect(Number(opacity())).toBeCloseTo(1, 2);
    hasFocus.mockRestore();
  });
});

describe("host", () => {
  it("follows the host's mute switch and keeps its status-area menu and mute rules current", async () => {
    bridge = installFakeBridge();
    bridge.answers.set("get_mute_state", { muted: false, reason: "none", cue: false });
    render(<MainInterface />);
    await act(async () => {});
    const titleStatus = () => screen.getByTestId("title-status").textContent;
    // The one live region says each change once; the title bar shows it.
    const announced = () => screen.getByRole("status").textContent;
    expect(titleStatus()).toBe("ONLINE");
    expect(announced()).toBe("");
    act(() => bridge!.hostEmit("mute-state", { muted: true, reason: "fullscreen", cue: false }));
    expect(titleStatus()).toBe("AUTO-MUTED");
    expect(announced()).toBe("Muted while a full-screen window has the focus");
    act(() => bridge!.hostEmit("mute-state", { muted: true, reason: "user", cue: true }));
    expect(titleStatus()).toBe("MUTED");
    expect(announced()).toBe("Muted");
    act(() => bridge!.hostEmit("mute-state", { muted: false, reason: "none", cue: true }));
    expect(announced()).toBe("Sound on");

    expect(bridge.calls("set_mute_shortcut")).toEqual([{ shortcut: "Ctrl+Alt+KeyM" }]);
    expect(bridge.calls("set_auto_mute_full_screen")).toEqual([{ enabled: false }]);
    expect(bridge.calls("set_auto_mute_apps")).toEqual([{ apps: [] }]);
    const profiles = bridge.calls("set_status_profiles").at(-1)?.profiles as Array<{ id: string }>;
    expect(profiles.map((profile) => profile.id)).toContain("tabla");
    expect(bridge.calls("set_status_active_profile")).toEqual([{ profile: DEFAULT_AUDIO_SETTINGS.activeProfile }]);

    // A pick in the icon's menu chooses the profile; an unknown one changes nothing.
    act(() => bridge!.hostEmit("profile-chosen", { id: "tabla" }));
    act(() => bridge!.hostEmit("profile-chosen", { id: "no-such-profile" }));
    expect(useAudioSettings.getState().settings.activeProfile).toBe("tabla");
    expect(bridge.calls("set_status_active_profile").at(-1)).toEqual({ profile: "tabla" });
  });

  it("without a bridge there are no window buttons and nothing is sent", () => {
    render(<MainInterface />);
    expect(screen.queryByLabelText("Close")).toBeNull();
    expect(screen.getByText("ONLINE")).toBeTruthy();
  });

  it("tells the host the capture and overlay options at start and on change", () => {
    bridge = installFakeBridge();
    useVisualSettings.setState({ visual: { ...DEFAULT_VISUAL_SETTINGS, miniKeyboard: true } });
    render(<MainInterface />);
    expect(bridge.calls("set_global_capture")).toEqual([{ enabled: true }]);
    expect(bridge.calls("set_mini_keyboard_overlay_visible")).toEqual([{ visible: true }]);
    expect(bridge.calls("set_keep_mini_keyboard_on_close")).toEqual([{ enabled: false }]);

    act(() => useAudioSettings.getState().updateSettings({ keepMiniKeyboardOnClose: true, globalCapture: false }));
    expect(bridge.calls("set_keep_mini_keyboard_on_close").at(-1)).toEqual({ enabled: true });
    expect(bridge.calls("set_global_capture").at(-1)).toEqual({ enabled: false });
  });

  it.each([
    [true, true, true],
    [true, false, false],
    [false, true, false],
    [false, false, false],
  ])("close with keep-on-close %s and mini keyboard %s passes %s", (keep, mini, flag) => {
    bridge = installFakeBridge();
    useAudioSettings.setState({ settings: { ...DEFAULT_AUDIO_SETTINGS, keepMiniKeyboardOnClose: keep } });
    useVisualSettings.setState({ visual: { ...DEFAULT_VISUAL_SETTINGS, miniKeyboard: mini } });
    render(<MainInterface />);
    fireEvent.click(screen.getByLabelText("Minimize"));
    fireEvent.click(screen.getByLabelText("Maximize"));
    fireEvent.click(screen.getByLabelText("Close"));
    expect(bridge.calls("window_minimize")).toHaveLength(1);
    expect(bridge.calls("window_toggle_maximize")).toHaveLength(1);
    expect(bridge.calls("window_close")).toEqual([{ keepMiniKeyboardOpen: flag }]);
  });
});
