import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "../settings/audioSettings";
import { HostKeySounds, keySoundTableText, type KeySoundTableInput } from "./hostKeySounds";
import { KEY_TABLE_LINES, keyTableLineError } from "../native/protocol";
import type { PackKeySounds } from "./packKeySounds";
import { KEY_CATEGORY_MAP, getKeyPan } from "./keyMaps";
import { nativeAudioContextFactory } from "../native/nativeAudioContextFactory";
import { NativeAudioBuffer } from "../native/NativeAudioBuffer";
import type { NativeAudioContext } from "../native/NativeAudioContext";
import { FALLBACK_CLICK_FREQUENCIES, SoundEngine } from "../engine/SoundEngine";
import { FakeAudioContext } from "../../testing/FakeAudioContext";
import { FakeNativeHost } from "../../testing/FakeNativeHost";

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});
afterEach(() => vi.restoreAllMocks());

const PACK: PackKeySounds<number> = (() => {
  const press = [{ buffer: 3, offset: 0.1, duration: 0.05 }];
  const shared = [{ buffer: 4, offset: 0 }, { buffer: 5, offset: 0 }];
  const up = [{ buffer: 6, offset: 0.3, duration: 0.04 }];
  return {
    press: (code) => (code === "KeyA" ? press : code === "KeyW" ? null : shared),
    release: (code) => (code === "KeyA" ? up : null),
    mouse: (kind) => (kind === "left" ? [{ buffer: 9, offset: 0 }] : null),
    mouseRelease: (kind) => (kind === "left" ? [{ buffer: 9, offset: 0.05, duration: 0.02 }] : null),
    soundsKeys: true,
    gain: 0.5,
    randomPitch: 0.08,
  };
})();

const tableInput = (settings: Partial<AudioSettings> = {}, pack: PackKeySounds<number> | null = null): KeySoundTableInput<number> => ({
  bus: 5,
  settings: { ...DEFAULT_AUDIO_SETTINGS, ...settings },
  wheelThrottleMs: 35,
  pack,
  keyBuffers: (category) => (category === "alpha" ? [7, 8] : []),
  mouseBuffers: (kind) => (kind === "left" || kind === "right" ? [9] : []),
  bufferId: (buffer) => buffer,
  tone: (type, frequency) => (type === "square" ? frequency : 1),
});
const line = (text: string, start: string) => text.split("\n").find((l) => l.startsWith(`${start} `));

/** The table with every sound id replaced by its line's "[pick variants]", for reading. */
function readable(text: string): string[] {
  const sounds = new Map<string, string>();
  const out: string[] = [];
  for (const l of text.split("\n")) {
    const words = l.split(" ");
    if (words[0] === "sound") {
      sounds.set(words[1], `[${words.slice(2).join(" ")}]`);
      continue;
    }
    const named = (i: number) => (words[i] === "0" ? "0" : sounds.get(words[i])!);
    if (words[0] === "key") [6, 7].forEach((i) => (words[i + 1] = named(i + 1)));
    if (words[0] === "mouse") [7, 8].forEach((i) => (words[i] = named(i)));
    out.push(words.join(" "));
  }
  return out;
}
const find = (lines: string[], start: string) => lines.find((l) => l.startsWith(`${start} `));

describe("the key sound table", () => {
  const keyA = getKeyPan("KeyA");
  const space = getKeyPan("Space");
  it.each([
    {
      name: "defaults: spread pitch, keys panned by position with jitter",
      settings: {},
      header: "keys 5 1 1 35",
      keyA: `key KeyA 1 1 0.05 ${keyA} 0.12 [any 7 8] 0 800 ${keyA}`,
      space: `key Space 1 1 0.05 ${space} 0.12 [any] 0 300 ${space}`,
      right: "mouse right 1 0.93 0 0.4 0 [any 9] 0 900 -",
      up: "mouse scroll-up 1 1.15 0 0 0 [any] 0 1 -",
    },
    {
      name: "no stereo spread, no random pitch, twice the pitch, sound off",
      settings: { stereoSpread: false, randomPitch: false, pitch: 2, enabled: false },
      header: "keys 5 0 1 35",
      keyA: "key KeyA 1 2 0 - 0.12 [any 7 8] 0 800 -",
      space: "key Space 1 2 0 - 0.12 [any] 0 300 -",
      right: "mouse right 1 1.86 0 - 0 [any 9] 0 900 -",
      up: "mouse scroll-up 1 2.3 0 - 0 [any] 0 1 -",
    },
    {
      name: "capture off",
      settings: { globalCapture: false },
      header: "keys 5 1 0 35",
    },
    {
      name: "a pack: its slices, releases, gain and wider pitch spread, stand-ins resolved, its own mouse sounds and a button's release",
      settings: {},
      pack: PACK,
      header: "keys 5 1 1 35",
      keyA: `key KeyA 0.5 1 0.08 ${keyA} 0.12 [other 3:0.1:0.05] [other 6:0.3:0.04] 0 ${keyA}`,
      space: `key Space 0.5 1 0.08 ${space} 0.12 [other 4 5] 0 0 ${space}`,
      keyW: `key KeyW 0.5 1 0.08 ${getKeyPan("KeyW")} 0.12 0 0 0 ${getKeyPan("KeyW")}`,
      left: "mouse left 0.5 1 0 -0.4 0 [other 9] [other 9:0.05:0.02] 1100 -",
      right: "mouse right 1 0.93 0 0.4 0 [any 9] 0 900 -",
    },
  ])("$name", ({ settings, pack, header, keyA, space, keyW, left, right, up }) => {
    const text = keySoundTableText(tableInput(settings, pack ?? null));
    const lines = readable(text);
    expect(lines[0]).toBe(header);
    expect(lines).toHaveLength(1 + Object.keys(KEY_CATEGORY_MAP).length + 4);
    const expected = { "key KeyA": keyA, "key Space": space, "key KeyW": keyW, "mouse left": left, "mouse right": right, "mouse scroll-up": up };
    for (const [start, want] of Object.entries(expected)) if (want) expect(find(lines, start)).toBe(want);
    // Every line keeps to the protocol's definition of the table.
    expect(text.split("\n").map((l, i) => keyTableLineError(l, i === 0))).toEqual(text.split("\n").map(() => null));
  });

  it("sends each variants list once, so keys sharing it share its last pick", () => {
    const text = keySoundTableText(tableInput({}, PACK));
    // The encoder writes every kind of line the protocol defines, and no other.
    expect(new Set(text.split("\n").slice(1).map((l) => l.split(" ")[0]))).toEqual(KEY_TABLE_LINES);
    expect(text.split("\n").filter((l) => l.startsWith("sound ") && l.endsWith(" other 4 5"))).toHaveLength(1);
  });

  it("refuses a value outside the definition's limits instead of sending it", () => {
    expect(() => keySoundTableText(tableInput({ pitch: 40 }))).toThrow(/key sound table: key: bad rate/);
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
    expect(line(host.keySoundTable!, "sound 1")).toBe(`sound 1 any ${sampleId}`);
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

    // Volume and reverb are the master bus's, not the table's: nothing is sent for them.
    engine.updateSettings({ volume: 0.3, reverb: true });
    sounds.publish();
    await settle();
    expect(host.received.filter((m) => m.startsWith("keys "))).toHaveLength(2);
    // A resumed output asks the host again, the same table or not.
    (engine.ctx as unknown as NativeAudioContext).applyState({ state: "suspended" });
    (engine.ctx as unknown as NativeAudioContext).applyState({ state: "running" });
    await settle();
    expect(host.received.filter((m) => m.startsWith("keys "))).toHaveLength(3);
  });

  it("keeps playing input on the host while a pack is chosen", async () => {
    const host = new FakeNativeHost();
    host.playsInput = true;
    const { engine, sampleId } = await nativeEngine(host);
    engine.setKeySounds({ ...PACK, press: () => [{ buffer: engine.buffers.get("alpha")![0], offset: 0.25, duration: 0.1 }], release: () => null, mouse: () => null } as unknown as PackKeySounds<AudioBuffer>);
    const sounds = new HostKeySounds(engine, 35);
    sounds.publish();
    await settle();
    expect(host.keySoundTable!.split("\n")[0]).toMatch(/^keys \d+ 1 1 35$/);
    expect(line(host.keySoundTable!, "sound 1")).toBe(`sound 1 other ${sampleId}:0.25:0.1`);
    expect(sounds.playsInput).toBe(true);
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
    sounds.publish(true);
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
