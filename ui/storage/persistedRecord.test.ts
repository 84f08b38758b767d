import { describe, expect, it } from "vitest";
import { persistedRecord } from "./persistedRecord";

const KEY = "persisted-record-test";

function memoryStorage(initial?: string): Storage {
  const items = new Map<string, string>(initial === undefined ? [] : [[KEY, initial]]);
  return {
    get length() {
      return items.size;
    },
    clear: () => items.clear(),
    getItem: (key) => items.get(key) ?? null,
    key: (index) => [...items.keys()][index] ?? null,
    removeItem: (key) => void items.delete(key),
    setItem: (key, value) => void items.set(key, value),
  };
}

const refusingStorage = {
  getItem: () => {
    throw new Error("refused");
  },
  setItem: () => {
    throw new Error("full");
  },
  removeItem: () => {
    throw new Error("refused");
  },
} as unknown as Storage;

const merge = (stored: unknown) =>
  stored !== null && typeof stored === "object" ? { volume: 1, ...(stored as object) } : undefined;

describe("persistedRecord", () => {
  it.each([
    ["nothing stored", undefined, { volume: 1 }],
    ["a stored record", '{"volume":0.5}', { volume: 0.5 }],
    ["text that is not JSON", "not json", undefined],
    ["JSON the merge refuses", "3", undefined],
  ])("reads %s", (_, text, expected) => {
    const record = persistedRecord(KEY, () => ({ volume: 1 }), merge, () => memoryStorage(text));
    expect(record.read()).toEqual(expected);
  });

  it("writes the whole record as JSON under its key and removes it", () => {
    const storage = memoryStorage();
    const record = persistedRecord(KEY, () => ({ volume: 1 }), merge, () => storage);
    record.write({ volume: 0.25 });
    expect(storage.getItem(KEY)).toBe('{"volume":0.25}');
    record.remove();
    expect(storage.getItem(KEY)).toBeNull();
  });

  it("never throws when storage refuses or is missing", () => {
    for (const storage of [() => refusingStorage, () => undefined]) {
      const record = persistedRecord(KEY, () => ({ volume: 1 }), merge, storage);
      expect(() => record.write({ volume: 0 })).not.toThrow();
      expect(() => record.remove()).not.toThrow();
      expect(record.read()).toEqual(storage() ? undefined : { volume: 1 });
    }
  });
});
