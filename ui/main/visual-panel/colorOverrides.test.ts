import { describe, expect, it } from "vitest";
import { categoryRowLabel, pickerValue } from "./colorOverrides";

describe("colour override helpers", () => {
  it.each([
    ["#00F5FF", "#00f5ff"],
    ["#ff00aa11", "#ff00aa"],
    ["#abc", "#aabbcc"],
    ["#12", "#000000"],
    ["red", "#000000"],
    [undefined, "#000000"],
  ])("a picker shows %j as %s", (text, shown) => {
    expect(pickerValue(text)).toBe(shown);
  });

  it("labels category rows with a capital and 'Keys'", () => {
    expect(categoryRowLabel("punctuation")).toBe("Punctuation Keys");
  });
});
