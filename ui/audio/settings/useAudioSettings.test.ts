import { beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_AUDIO_SETTINGS } from "./audioSettings";
import { AUDIO_SETTINGS_STORAGE_KEY as KEY, useAudioSettings } from "./useAudioSettings";

const store = () => useAudioSettings.getState();
const stored = () => {
  const text = localStorage.getItem(KEY);
  return text === null ? null : JSON.parse(text);
};

function loadFrom(text: string | null) {
  if (text === null) localStorage.removeItem(KEY);
  else localStorage.setItem(KEY, text);
  store().loadSettings();
}

describe("audio settings store", () => {
  beforeEach(() => {
    localStorage.clear();
    store().loadSettings();
  });

  it("starts from the defaults and writes nothing until the first change", () => {
    expect(store().loaded).toBe(true);
    expect(store().settings).toEqual(DEFAULT_AUDIO_SETTINGS);
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it("lays a partial stored record over the defaults and saves the whole record on change", () => {
    loadFrom(JSON.stringify({ volume: 0.3, legacyField: "kept" }));
    expect(store().settings.volume).toBe(0.3);
    expect(store().settings.pitch).toBe(1);
    expect(localStorage.getItem(KEY)).toBe(JSON.stringify({ volume: 0.3, legacyField: "kept" }));

    store().updateSettings({ reverb: true });
    store().updateSettings({ reverbAmount: 0.6 });
    expect(stored()).toEqual({ ...DEFAULT_AUDIO_SETTINGS, volume: 0.3, reverb: true, reverbAmount: 0.6, legacyField: "kept" });
    expect(Object.keys(stored())).toHaveLength(Object.keys(DEFAULT_AUDIO_SETTINGS).length + 1);
  });

  it.each([
    ["not JSON", "{volume:"],
    ["an array", "[1,2]"],
    ["a string", '"hello"'],
    ["a number", "42"],
    ["null", "null"],
  ])("falls back to the defaults when the stored text is %s", (_, text) => {
    loadFrom(JSON.stringify({ volume: 0.1 }));
    loadFrom(text);
    expect(store().settings).toEqual(DEFAULT_AUDIO_SETTINGS);
  });

  it("replaces stored fields of the wrong type by their defaults, keeping the rest", () => {
    loadFrom(
      JSON.stringify({ volume: "0.5", globalCapture: null, reverb: 1, omLoopVariant: "moon", pitch: 1.5, enabled: false }),
    );
    expect(store().settings).toEqual({ ...DEFAULT_AUDIO_SETTINGS, pitch: 1.5, enabled: false });
  });

  it("replaces stored numbers outside their slider's range by their defaults; the ends themselves are kept", () => {
    loadFrom(
      JSON.stringify({ volume: 1e308, pitch: 0.49, playbackRate: 2, reverbAmount: -0.1, randomPitchAmount: 0.21, omLoopVolume: 0 }),
    );
    expect(store().settings).toEqual({ ...DEFAULT_AUDIO_SETTINGS, playbackRate: 2, omLoopVolume: 0 });
  });

  it("reset restores the defaults and removes the stored record", () => {
    store().updateSettings({ volume: 0.1, activeProfile: "tabla" });
    expect(stored().activeProfile).toBe("tabla");
    store().resetSettings();
    expect(store().settings).toEqual(DEFAULT_AUDIO_SETTINGS);
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it("keeps working in memory when storage throws", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("quota");
    });
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new Error("denied");
    });
    store().loadSettings();
    expect(store().settings).toEqual(DEFAULT_AUDIO_SETTINGS);
    store().updateSettings({ volume: 0.2 });
    expect(store().settings.volume).toBe(0.2);
  });
});
