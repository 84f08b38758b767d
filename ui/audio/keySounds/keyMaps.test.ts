import { describe, expect, it } from "vitest";
import { KEY_CATEGORY_MAP, KEY_PAN_MAP, getKeyCategory, getKeyPan } from "./keyMaps";

describe("key tables", () => {
  it("hold every listed key exactly once", () => {
    expect(Object.keys(KEY_CATEGORY_MAP)).toHaveLength(99);
    expect(Object.keys(KEY_PAN_MAP)).toHaveLength(77);
  });

  it.each([
    ["KeyA", "alpha", -0.8],
    ["keya", undefined, 0],
    ["NumpadEnter", "enter", 0.4],
    ["Enter", "enter", 0],
    ["NumLock", "numpad", 0],
    ["Tab", "modifier", 0],
    ["CapsLock", "modifier", 0],
    ["Home", "arrow", 0],
    ["ArrowLeft", "arrow", -0.8],
    ["MetaRight", "modifier", 0.75],
    ["MetaLeft", "modifier", -0.9],
    ["Numpad6", "numpad", 0.4],
    ["NumpadSubtract", "numpad", -0.6],
    ["Backquote", "punctuation", -0.9],
    ["F12", "function", 0],
    ["Delete", undefined, 0],
    ["Insert", undefined, 0],
    ["PrintScreen", undefined, 0],
    ["F13", undefined, 0],
    ["", undefined, 0],
    ["toString", undefined, 0],
  ])("%j → category %j, pan %j", (code, category, pan) => {
    expect(getKeyCategory(code)).toBe(category);
    expect(getKeyPan(code)).toBe(pan);
  });
});
