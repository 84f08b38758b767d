import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "./audioSettings";
import { HostKeySounds, keySoundTableText, type KeySoundTableInput } from "./hostKeySounds";
import { KEY_CATEGORY_MAP, getKeyPan } from "./keyMaps";
import { nativeAudioContextFactory } from "./native";
import { NativeAudioBuffer, type NativeAudioContext } from "./native/NativeAudioContext";
import { FALLBACK_CLICK_FREQUENCIES, SoundEngine } from "./SoundEngine";
import { FakeAudioContext } from "../testing/FakeAudioContext";
import { FakeNativeHost } from "../testing/FakeNativeHost";

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const tableInput = (settings: Partial<AudioSettings> = {}, hostPlays = true): KeySoundTableInput => ({
  bus: 5,
  settings: { ...DEFAULT_AUDIO_SETTINGS, ...settings },
  hostPlays,
  wheelThrottleMs: 35,
  keyBuffers: (category) => (category === "alpha" ? [7, 8] : []),
  mouseBuffers: (kind) => (kind === "left" || kind === "right" ? [9] : []),
  tone: (type, frequency) => (type === "square" ? frequency : 1),
});
const line = (text: string, start: string) => text.split("\n").find((l) => l.startsWith(`${start} `));

describe("the key sound table", () => {
  it.each([
    {
      name: "defaults: spread pitch, keys panned by position with jitter",
      settings: {},
      header: "keys 5 1 1 35",
      keyA: `key KeyA 1 1 0.05 ${getKeyPan("KeyA")} 0.12 800 ${getKeyPan("KeyA")} 7 8`,
      space: `key Space 1 1 0.05 ${getKeyPan("Space")} 0.12 300 ${getKeyPan("Space")}`,
      right: "mouse right 1 0.93 0 0.4 0 900 - 9",
      up: "mouse scroll-up 1 1.15 0 0 0 1 -",
    },
    {
      name: "no stereo spread, no random pitch, twice the pitch, sound off",
      settings: { stereoSpread: false, randomPitch: false, pitch: 2, enabled: false },
      header: "keys 5 0 1 35",
      keyA: "key KeyA 1 2 0 - 0.12 800 - 7 8",
      space: "key Space 1 2 0 - 0.12 300 -",
      right: "mouse right 1 1.86 0 - 0 900 - 9",
      up: "mouse scroll-up 1 2.3 0 - 0 1 -",
    },
    {
      name: "capture off",
      settings: { globalCapture: false },
      header: "keys 5 1 0 35",
    },
    {
      name: "a sound pack chosen: the page plays its per-key slices, the host leaves input to it",
      settings: {},
      hostPlays: false,
      header: "keys 5 1 0 35",
    },
  ])("$name", ({ settings, hostPlays, header, keyA, space, right, up }) => {
    const text = keySoundTableText(tableInput(settings, hostPlays));
    expect(text.split("\n")[0]).toBe(header);
    expect(text.split("\n")).toHaveLength(1 + Object.keys(KEY_CATEGORY_MAP).length + 4);
    if (keyA) expect(line(text, "key KeyA")).toBe(keyA);
    if (space) expect(line(text, "key Space")).toBe(space);
    if (right) expect(line(text, "mouse right")).toBe(right);
    if (up) expect(line(text, "mouse scroll-up")).toBe(up);
  });
});

describe("keeping the host's table in step", () => {
  async function nativeEngine(host: FakeNativeHost) {
    const engine = new SoundEngine({ createContext: nativeAudioContextFactory(host)! });
    await engine.init();
    const ctx = engine.ctx as unknown as NativeAudioContext;
    const id = ctx.newId();
    host.addBuffer(id, "alpha sample");
    engine.buffers.set("alpha", [new NativeAudioBuffer(2, 10, 44100, id) as unknown as AudioBuffer]);
    return { engine, sampleId: id };
  }
  const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
  const toneLines = (host: FakeNativeHost) =>
    host.received.flatMap((m) => m.split("\n")).filter((l) => l.startsWith("tone "));

  it("sends one table per task, into the master bus, with tones rendered once per recipe", async () => {
    const host = new FakeNativeHost();
    host.playsInput = true;
    const { engine, sampleId } = await nativeEngine(host);
    const sounds = new HostKeySounds(engine, 35);
    expect(sounds.playsInput).toBe(false);

    sounds.publish();
    sounds.publish();
    await settle();
    expect(host.received.filter((m) => m.startsWith("keys "))).toHaveLength(1);
    const master = (engine.gainNode as unknown as { id: number }).id;
    expect(host.keySoundTable!.split("\n")[0]).toBe(`keys ${master} 1 1 35`);
    expect(line(host.keySoundTable!, "key KeyA")).toMatch(new RegExp(` ${sampleId}$`));
    // One click per key pitch in use, and the four mouse recipes.
    const keyPitches = new Set(Object.values(KEY_CATEGORY_MAP).map((c) => FALLBACK_CLICK_FREQUENCIES[c])).size;
    const firstTones = toneLines(host).length;
    expect(firstTones).toBe(keyPitches + 4);
    expect(host.buffer(Number(toneLines(host)[0].split(" ")[1]))?.label).toMatch(/^tone square/);
    expect(sounds.playsInput).toBe(true);

    engine.updateSettings({ enabled: false });
    sounds.publish();
    await settle();
    expect(host.keySoundTable!.split("\n")[0]).toBe(`keys ${master} 0 1 35`);
    expect(toneLines(host)).toHaveLength(firstTones);
  });

  it("lets the page play while the host does not play input or its output stopped", async () => {
    const host = new FakeNativeHost();
    const { engine } = await nativeEngine(host);
    const sounds = new HostKeySounds(engine, 35);
    sounds.publish();
    await settle();
    expect(host.keySoundTable).not.toBeNull();
    expect(sounds.playsInput).toBe(false);

    host.playsInput = true;
    sounds.publish();
    await settle();
    expect(sounds.playsInput).toBe(true);
    (engine.ctx as unknown as NativeAudioContext).applyState({ state: "suspended" });
    expect(sounds.playsInput).toBe(false);
  });

  it("does nothing over Web Audio", async () => {
    const engine = new SoundEngine({ createContext: FakeAudioContext.factory });
    await engine.init();
    const sounds = new HostKeySounds(engine, 35);
    sounds.publish();
    await settle();
    expect(sounds.playsInput).toBe(false);
  });
});
