import { describe, expect, it } from "vitest";
import { packKeySounds } from "./packKeySounds";
import type { UserPack } from "./userPacks";

const single: UserPack = {
  id: "pack:s",
  folder: "s",
  name: "S",
  kind: "single",
  sound: "down.ogg",
  soundup: "up.ogg",
  keys: {
    KeyA: { start: 100, duration: 50 },
    KeyB: { start: 200, duration: 50 },
    Enter: { start: 300, duration: 80 },
    Escape: null,
  },
};
const multi: UserPack = {
  id: "pack:m",
  folder: "m",
  name: "M",
  kind: "multi",
  sound: null,
  soundup: "release.wav",
  keys: { KeyA: { file: "a.wav" }, Space: { file: "space.wav" }, Escape: null },
};
const buffers = new Map(["down.ogg", "up.ogg", "a.wav", "space.wav", "release.wav"].map((f) => [f, `buffer:${f}`]));

describe("packKeySounds", () => {
  it("plays a defined key's own slice or file, and nothing for a key defined as silent", () => {
    const press = packKeySounds(single, buffers);
    expect(press("KeyA")).toEqual({ buffer: "buffer:down.ogg", offset: 0.1, duration: 0.05 });
    expect(press("Enter")).toEqual({ buffer: "buffer:down.ogg", offset: 0.3, duration: 0.08 });
    expect(press("Escape")).toBeNull();
    const pressMulti = packKeySounds(multi, buffers);
    expect(pressMulti("Space")).toEqual({ buffer: "buffer:space.wav", offset: 0 });
    expect(pressMulti("Escape")).toBeNull();
  });

  it("gives an undefined key a defined key of its category, the same one every time", () => {
    const press = packKeySounds(single, buffers);
    const letters = [press("KeyA"), press("KeyB")];
    for (const code of ["KeyC", "KeyQ", "KeyZ"]) {
      const first = press(code);
      expect(letters).toContainEqual(first);
      expect(packKeySounds(single, buffers)(code)).toEqual(first);
    }
    // Both letters serve as stand-ins across the alphabet.
    const picked = new Set("CDEFGHIJKLMNOPQRSTUVWXYZ".split("").map((c) => press(`Key${c}`)?.offset));
    expect(picked).toEqual(new Set([0.1, 0.2]));
    expect(press("NumpadEnter")).toEqual(press("Enter"));
    // No defined key in the category: any defined key, never the silent one.
    expect([...letters, press("Enter")]).toContainEqual(press("F5"));
    expect(packKeySounds(multi, buffers)("KeyK")).toEqual({ buffer: "buffer:a.wav", offset: 0 });
  });

  it("plays releases from soundup: sliced like the presses, or the whole file in a multi pack", () => {
    expect(packKeySounds(single, buffers, true)("KeyB")).toEqual({ buffer: "buffer:up.ogg", offset: 0.2, duration: 0.05 });
    expect(packKeySounds(multi, buffers, true)("KeyA")).toEqual({ buffer: "buffer:release.wav", offset: 0 });
  });

  it("leaves keys to stand-ins when their file did not decode, and is silent without any sound", () => {
    const partial = new Map([["space.wav", "buffer:space.wav"]]);
    expect(packKeySounds(multi, partial)("KeyA")).toEqual({ buffer: "buffer:space.wav", offset: 0 });
    expect(packKeySounds(single, new Map())("KeyA")).toBeNull();
  });
});
