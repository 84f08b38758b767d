import { describe, expect, it } from "vitest";
import { KEY_DISPLAY_NAMES, SHIFTED_KEY_LABELS, keyDisplayName } from "./keyLabels";

describe("key display names", () => {
  it("cover the listed keys", () => {
    expect(Object.keys(KEY_DISPLAY_NAMES)).toHaveLength(65);
    expect(Object.keys(SHIFTED_KEY_LABELS)).toHaveLength(21);
  });

  it.each([
    ["Digit1", true, "!"],
    ["Digit1", false, "1"],
    ["Quote", true, '"'],
    ["Backquote", true, "~"],
    ["Backslash", false, "\\"],
    ["KeyQ", true, "Q"],
    ["ShiftLeft", true, "SHIFT"],
    ["Delete", false, "DEL"],
    ["NumpadEnter", false, "ENT"],
    ["NumpadEqual", false, "NUM-Equal"],
    ["F5", false, "F5"],
    ["NumLock", false, "NumLock"],
    ["Backspace", false, "⌫"],
  ])("%s (shifted %s) shows %j", (code, shifted, label) => {
    expect(keyDisplayName(code, shifted)).toBe(label);
  });
});
