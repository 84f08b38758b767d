import { describe, expect, it } from "vitest";
import { overlayStoredRecord } from "./storedRecord";

const DEFAULTS = Object.freeze({ volume: 0.5, enabled: true, name: "a" });

describe("a stored record over its defaults", () => {
  it.each([
    ["a good record", { volume: 0.2, enabled: false, name: "b" }, { volume: 0.2, enabled: false, name: "b" }],
    ["fields of the wrong type", { volume: "loud", enabled: null, name: 3 }, { ...DEFAULTS }],
    ["numbers that are not finite", { volume: Infinity }, { ...DEFAULTS }],
    ["unknown fields", { later: [1] }, { ...DEFAULTS, later: [1] }],
  ])("%s", (_case, stored, expected) => {
    expect(overlayStoredRecord(DEFAULTS, stored)).toEqual(expected);
  });

  it("refuses a number outside the field's range, ends included in the range", () => {
    const ranges = { volume: [0, 1] } as const;
    expect(overlayStoredRecord(DEFAULTS, { volume: 1.01 }, undefined, ranges)).toEqual({ ...DEFAULTS });
    expect(overlayStoredRecord(DEFAULTS, { volume: 1 }, undefined, ranges)).toEqual({ ...DEFAULTS, volume: 1 });
    expect(overlayStoredRecord(DEFAULTS, { volume: -1e308 }, undefined, ranges)).toEqual({ ...DEFAULTS });
  });

  it("is nothing for a record that is not an object, and asks the caller about each known field", () => {
    for (const stored of [null, [], "x", 1]) expect(overlayStoredRecord(DEFAULTS, stored)).toBeUndefined();
    const accept = (field: string, value: unknown) => (field === "name" && value !== "ok" ? undefined : value);
    expect(overlayStoredRecord(DEFAULTS, { name: "bad", volume: 1 }, accept)).toEqual({ ...DEFAULTS, volume: 1 });
  });
});
