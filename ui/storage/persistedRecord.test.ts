import { beforeEach, describe, expect, it } from "vitest";
import { refusingStorage } from "../testing/refusingStorage";
import { persistedRecord } from "./persistedRecord";

const KEY = "persisted-record-test";
const defaults = () => ({ volume: 1 });
const merge = (stored: unknown) =>
  stored !== null && typeof stored === "object" ? { volume: 1, ...(stored as object) } : undefined;

describe("persistedRecord", () => {
  beforeEach(() => localStorage.removeItem(KEY));

  it.each([
    ["nothing stored", null, { volume: 1 }],
    ["a stored record", '{"volume":0.5}', { volume: 0.5 }],
    ["text that is not JSON", "not json", undefined],
    ["JSON the merge refuses", "3", undefined],
  ])("reads %s", (_, text, expected) => {
    if (text !== null) localStorage.setItem(KEY, text);
    expect(persistedRecord(KEY, defaults, merge).read()).toEqual(expected);
  });

  it("writes the whole record as JSON under its key and removes it", () => {
    const record = persistedRecord(KEY, defaults, merge);
    record.write({ volume: 0.25 });
    expect(localStorage.getItem(KEY)).toBe('{"volume":0.25}');
    record.remove();
    expect(localStorage.getItem(KEY)).toBeNull();
  });

  it.each([
    ["refuses", () => refusingStorage, undefined],
    ["is missing", () => undefined, { volume: 1 }],
  ])("never throws when storage %s", (_, storage, read) => {
    const record = persistedRecord(KEY, defaults, merge, storage);
    expect(() => record.write({ volume: 0 })).not.toThrow();
    expect(() => record.remove()).not.toThrow();
    expect(record.read()).toEqual(read);
  });
});
