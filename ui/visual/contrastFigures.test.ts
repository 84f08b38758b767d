import { describe, expect, it } from "vitest";
import { contrastRatio, nearestReadableShade, over } from "./contrast";
import { PAGE_PAIRS, ratioOf, themePairs } from "./contrastFigures";

describe("contrast", () => {
  it("computes the WCAG ratio, whichever colour is lighter", () => {
    expect(contrastRatio("#000000", "#ffffff")).toBeCloseTo(21, 5);
    expect(contrastRatio("#ffffff", "#000000")).toBeCloseTo(21, 5);
    expect(contrastRatio("#777777", "#ffffff")).toBeCloseTo(4.48, 2);
    expect(over("#ffffff", 0.5, "#000000")).toBe("#808080");
  });

  it("finds the nearest shade that reaches the target, and keeps a colour that does", () => {
    const shade = nearestReadableShade("#6b5fa0", "#0f0f2e");
    expect(contrastRatio(shade, "#0f0f2e")).toBeGreaterThanOrEqual(4.5);
    expect(contrastRatio(shade, "#0f0f2e")).toBeLessThan(4.7);
    expect(nearestReadableShade("#ffffff", "#000000")).toBe("#ffffff");
  });

  it("holds the page's text and focus ring, and every theme's key legends, to AA", () => {
    const pairs = [...PAGE_PAIRS, ...themePairs().flatMap(({ theme, pairs }) => pairs.map((p) => ({ ...p, what: `${theme}: ${p.what}` })))];
    const failing = pairs.filter((pair) => ratioOf(pair) < pair.target).map((pair) => `${pair.what}: ${ratioOf(pair).toFixed(2)}`);
    expect(failing).toEqual([]);
    // Each lightened colour did fail before: the change was needed.
    const needless = pairs.filter((pair) => pair.was && contrastRatio(pair.was, pair.background) >= pair.target);
    expect(needless.map((pair) => pair.what)).toEqual([]);
  });
});
