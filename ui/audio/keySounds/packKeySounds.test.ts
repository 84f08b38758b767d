import { describe, expect, it } from "vitest";
import { userPack } from "../../testing/userPack";
import { createVariantPicker, packKeySounds } from "./packKeySounds";

const slice = (file: string, start: number, duration: number) => [{ file, start, duration }];

// A sliced pack: its releases are slices of another file; Escape is silent.
const single = userPack("s", {
  keys: {
    KeyA: { press: slice("down.ogg", 100, 50), release: slice("up.ogg", 100, 50) },
    KeyB: { press: slice("down.ogg", 200, 50), release: slice("up.ogg", 200, 50) },
    Enter: { press: slice("down.ogg", 300, 80) },
    Escape: { press: [] },
  },
});
// A pack of files with variants, a default press and release, and one key's own release.
const multi = userPack("m", {
  kind: "multi",
  press: [{ file: "generic0.wav" }, { file: "generic1.wav" }, { file: "generic2.wav" }],
  release: [{ file: "release.wav" }],
  keys: {
    Space: { press: [{ file: "space.wav" }] },
    Backspace: { release: [{ file: "back-up.wav" }] },
    Escape: { press: [], release: [] },
  },
  mouse: { left: [{ file: "click.wav", start: 10, duration: 30 }] },
  mouseRelease: { left: [{ file: "click.wav", start: 50, duration: 20 }] },
});
const files = ["down.ogg", "up.ogg", "space.wav", "release.wav", "back-up.wav", "click.wav"];
const buffers = new Map(
  [...files, "generic0.wav", "generic1.wav", "generic2.wav"].map((f) => [f, `buffer:${f}`] as const),
);
const labels = (variants: readonly { buffer: string }[] | null) => variants?.map((v) => v.buffer) ?? null;

describe("packKeySounds", () => {
  it("plays a defined key's own press and release, and nothing for a key defined as silent", () => {
    const sounds = packKeySounds(single, buffers);
    expect(sounds.press("KeyA")).toEqual([{ buffer: "buffer:down.ogg", offset: 0.1, duration: 0.05 }]);
    expect(sounds.release("KeyB")).toEqual([{ buffer: "buffer:up.ogg", offset: 0.2, duration: 0.05 }]);
    expect(sounds.press("Escape")).toBeNull();
    expect(sounds.release("Enter")).toBeNull(); // no release of its own, none for the pack
    const files = packKeySounds(multi, buffers);
    expect(labels(files.press("Space"))).toEqual(["buffer:space.wav"]);
    expect([files.press("Escape"), files.release("Escape")]).toEqual([null, null]);
  });

  it("gives an undefined key a stand-in of its category, the same one every time, with its release", () => {
    const sounds = packKeySounds(single, buffers);
    const letters = [sounds.press("KeyA"), sounds.press("KeyB")];
    for (const code of ["KeyC", "KeyQ", "KeyZ"]) {
      const first = sounds.press(code);
      expect(letters).toContain(first);
      expect(packKeySounds(single, buffers).press(code)).toEqual(first);
      // The release belongs to the same stand-in.
      expect(sounds.release(code)![0].offset).toBe(first![0].offset);
    }
    const picked = new Set("CDEFGHIJKLMNOPQRSTUVWXYZ".split("").map((c) => sounds.press(`Key${c}`)?.[0].offset));
    expect(picked).toEqual(new Set([0.1, 0.2]));
    // No defined key in the category: any defined key, never the silent one.
    expect([...letters, sounds.press("Enter")]).toContain(sounds.press("F5"));
  });

  it("plays the pack's default press and release for keys without their own, and a key's own release", () => {
    const sounds = packKeySounds(multi, buffers);
    expect(labels(sounds.press("KeyK"))).toEqual(["buffer:generic0.wav", "buffer:generic1.wav", "buffer:generic2.wav"]);
    expect(sounds.press("KeyK")).toBe(sounds.press("Enter")); // one list: variants are picked per sound
    expect(labels(sounds.release("KeyK"))).toEqual(["buffer:release.wav"]);
    expect(labels(sounds.release("Space"))).toEqual(["buffer:release.wav"]);
    expect(labels(sounds.press("Backspace"))).toEqual(labels(sounds.press("KeyK")));
    expect(labels(sounds.release("Backspace"))).toEqual(["buffer:back-up.wav"]);
  });

  it("gives the mouse the pack's own sounds and releases where it has them, and carries the pack's options", () => {
    const sounds = packKeySounds({ ...multi, gain: 0.6, randomPitch: 0.1 }, buffers);
    expect(sounds.mouse("left")).toEqual([{ buffer: "buffer:click.wav", offset: 0.01, duration: 0.03 }]);
    expect(sounds.mouse("right")).toBeNull();
    expect(sounds.mouseRelease("left")).toEqual([{ buffer: "buffer:click.wav", offset: 0.05, duration: 0.02 }]);
    expect(sounds.mouseRelease("right")).toBeNull();
    expect([sounds.gain, sounds.randomPitch, sounds.soundsKeys]).toEqual([0.6, 0.1, true]);
    const mouseOnly = packKeySounds(userPack("mouse", { mouse: multi.mouse }), buffers);
    expect(mouseOnly.soundsKeys).toBe(false);
  });

  it("leaves out variants that did not decode, keys without any to stand-ins, and is silent with nothing", () => {
    const partial = new Map([
      ["space.wav", "buffer:space.wav"],
      ["generic1.wav", "buffer:generic1.wav"],
    ]);
    expect(labels(packKeySounds(multi, partial).press("KeyA"))).toEqual(["buffer:generic1.wav"]);
    const noDefault = packKeySounds({ ...multi, press: [] }, partial);
    expect(labels(noDefault.press("Enter"))).toEqual(["buffer:space.wav"]);
    expect(packKeySounds(single, new Map()).press("KeyA")).toBeNull();
  });
});

describe("createVariantPicker", () => {
  it("picks every variant over time and never the same one twice in a row", () => {
    const pick = createVariantPicker();
    const variants = [0, 1, 2, 3].map((n) => ({ buffer: n, offset: 0 }));
    const seen = new Set<number>();
    let previous = -1;
    for (let i = 0; i < 400; i++) {
      const { buffer } = pick(variants);
      expect(buffer).not.toBe(previous);
      seen.add(buffer);
      previous = buffer;
    }
    expect(seen).toEqual(new Set([0, 1, 2, 3]));
  });

  it("steps over the last pick even when the random source repeats, and plays a lone variant always", () => {
    const pick = createVariantPicker(() => 0.99);
    const pair = [0, 1].map((n) => ({ buffer: n, offset: 0 }));
    expect([pick(pair), pick(pair), pick(pair), pick(pair)].map((v) => v.buffer)).toEqual([1, 0, 1, 0]);
    const lone = [{ buffer: 7, offset: 0 }];
    expect([pick(lone), pick(lone)].map((v) => v.buffer)).toEqual([7, 7]);
  });
});
