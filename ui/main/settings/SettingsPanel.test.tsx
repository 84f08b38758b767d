import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { installFakeBridge, type FakeBridge } from "../../testing/fakeBridge";
import { SettingsPanel } from "./SettingsPanel";
import { useAudioSettings } from "../../audio/settings/useAudioSettings";
import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "../../audio/settings/audioSettings";

/** The problem line a row shows (the control it describes reads it out). */
const shownProblem = () => document.querySelector(".ctl-problem") as HTMLElement;

function renderWith(changes: Partial<AudioSettings> & Record<string, unknown> = {}) {
  useAudioSettings.setState({ settings: { ...DEFAULT_AUDIO_SETTINGS, ...changes } as never });
  return render(<SettingsPanel />);
}

const slider = (name: string) => screen.getByRole("slider", { name });
const toggle = (name: string) => screen.getByRole("switch", { name });

describe("settings panel", () => {
  beforeEach(() => useAudioSettings.getState().resetSettings());

  it.each([
    ["Master Volume", { volume: 0.8 }, "80%"],
    ["Pitch", { pitch: 1 }, "1.00x"],
    ["Playback Rate", { playbackRate: 0.5 }, "0.50x"],
    ["Pitch Variance", { randomPitchAmount: 0.05 }, "±5%"],
    ["Pitch Variance", { randomPitchAmount: 0.2 }, "±20%"],
    ["Reverb Amount", { reverb: true, reverbAmount: 0.2 }, "20%"],
    ["Om Loop Volume", { omLoopEnabled: true, omLoopVolume: 0.35 }, "35%"],
  ])("%s shows %j as %s", (name, changes, shown) => {
    renderWith(changes);
    expect(slider(name).getAttribute("aria-valuetext")).toBe(shown);
    expect(slider(name).closest(".ctl-row")?.textContent).toContain(shown);
  });

  it("shows the pitch variance range ends as 0 and 0.2", () => {
    renderWith();
    const ends = slider("Pitch Variance").nextElementSibling?.textContent;
    expect(ends).toBe("00.2");
  });

  it.each([
    ["Reverb", "Reverb Amount"],
    ["Random Pitch Variation", "Pitch Variance"],
    ["Om Background Loop", "Om Loop Volume"],
  ])("%s shows and hides %s", (switchName, rowName) => {
    renderWith({ reverb: false, randomPitch: false, omLoopEnabled: false });
    const separatorsOff = screen.getAllByRole("separator").length;
    expect(screen.queryByRole("slider", { name: rowName })).toBeNull();
    fireEvent.click(toggle(switchName));
    expect(slider(rowName)).toBeTruthy();
    // The row brings its own divider with it.
    expect(screen.getAllByRole("separator").length).toBeGreaterThan(separatorsOff);
  });

  it("shows Listen in Other Apps as on when the record lacks the field", () => {
    const settings: Record<string, unknown> = { ...DEFAULT_AUDIO_SETTINGS };
    delete settings.globalCapture;
    useAudioSettings.setState({ settings: settings as never });
    render(<SettingsPanel />);
    expect(toggle("Listen in Other Apps").getAttribute("aria-checked")).toBe("true");
  });

  it("describes the chosen Om recording and none for an unknown one", () => {
    renderWith({ omLoopEnabled: true, omLoopVariant: "earth" });
    const list = screen.getByRole("combobox", { name: "Om Sound" });
    expect(list.getAttribute("aria-describedby")).toContain("hint");
    expect(screen.getByText("Grounded and deep Om tone.")).toBeTruthy();
    fireEvent.change(list, { target: { value: "all" } });
    expect(useAudioSettings.getState().settings.omLoopVariant).toBe("all");
    expect(screen.getByText("Layer Heart, Earth, and Crown together.")).toBeTruthy();
  });
});

describe("Start with Desktop", () => {
  let bridge: FakeBridge | undefined;
  afterEach(() => bridge?.uninstall());

  const startSwitch = () => toggle("Start with Desktop");
  const settle = () => act(async () => {});

  it("is offered only inside the desktop program, as the last row of the audio engine section", async () => {
    const outside = renderWith();
    expect(screen.queryByRole("switch", { name: "Start with Desktop" })).toBeNull();
    outside.unmount();

    bridge = installFakeBridge();
    const { container } = renderWith();
    await settle();
    const groups = [...container.querySelectorAll('[aria-labelledby="settings-audio-engine"]')];
    expect(groups.at(-1)?.contains(startSwitch())).toBe(true);
  });

  it("reads the host's state each time the panel opens", async () => {
    bridge = installFakeBridge();
    bridge.answers.set("get_start_with_desktop", true);
    const first = renderWith();
    await waitFor(() => expect(startSwitch().getAttribute("aria-checked")).toBe("true"));
    first.unmount();

    bridge.answers.set("get_start_with_desktop", false);
    renderWith();
    await settle();
    expect(startSwitch().getAttribute("aria-checked")).toBe("false");
    expect(bridge.calls("get_start_with_desktop")).toHaveLength(2);
  });

  it("shows the state the host reports after a change", async () => {
    bridge = installFakeBridge();
    bridge.answers.set("get_start_with_desktop", false);
    bridge.answers.set("set_start_with_desktop", true);
    renderWith();
    await settle();
    fireEvent.click(startSwitch());
    await settle();
    expect(bridge.calls("set_start_with_desktop")).toEqual([{ enabled: true }]);
    expect(startSwitch().getAttribute("aria-checked")).toBe("true");
    expect(document.querySelector(".ctl-problem")).toBeNull();
  });

  it.each([
    ["turning it on fails", "set_start_with_desktop", false, "Could not turn on Start with Desktop: the folder is a file."],
    ["the state cannot be read", "get_start_with_desktop", undefined, "The autostart folder cannot be used."],
  ])("stays off with the host's message when %s", async (_case, failing, clickFirst, message) => {
    bridge = installFakeBridge();
    bridge.answers.set("get_start_with_desktop", false);
    bridge.answers.set(failing, new Error(message));
    renderWith();
    await settle();
    if (clickFirst === false) {
      fireEvent.click(startSwitch());
      await settle();
    }
    expect(startSwitch().getAttribute("aria-checked")).toBe("false");
    expect(shownProblem().textContent).toBe(message);
    expect(startSwitch().getAttribute("aria-describedby")).toContain(shownProblem().id);
  });
});
