import { describe, expect, it } from "vitest";
import { getKeyCategory } from "../audio/keySounds/keyMaps";
import { THEMES } from "../visual/themes";
import { DEFAULT_CATEGORY_COLORS } from "../visual/visualSettings";
import {
  buildKeyColorMap,
  heldKeyShadow,
  keyLegends,
  keyRadius,
  keyWidthPx,
  legendSizePx,
  normalizeKeyColor,
  secondaryLegendSizePx,
} from "./keyLook";
import { ALL_KEYS, MAIN_BLOCK } from "./layout";

describe("glow of a held key", () => {
  it.each([
    [0.7, "0 0 13px #00f5ffb3, inset 0 0 8px #00f5ff22"],
    [1, "0 0 18px #00f5ffff, inset 0 0 11px #00f5ff22"],
    [0, "0 0 0px #00f5ff00, inset 0 0 0px #00f5ff22"],
    [0.5, "0 0 9px #00f5ff80, inset 0 0 5px #00f5ff22"],
    [3, "0 0 18px #00f5ffff, inset 0 0 11px #00f5ff22"],
  ])("intensity %s", (intensity, shadow) => {
    expect(heldKeyShadow("#00f5ff", intensity)).toBe(shadow);
  });
});

describe("key geometry", () => {
  it.each([
    [1, 1, 34],
    [2, 1, 70],
    [6.25, 1, 223],
    [1, 1.4, 47.6],
  ])("a %s-unit key at size %s is %s px wide", (w, size, px) => {
    expect(keyWidthPx(w, size)).toBeCloseTo(px, 6);
  });

  it("legends round to whole pixels", () => {
    expect([legendSizePx(1), legendSizePx(1.4), secondaryLegendSizePx(1), secondaryLegendSizePx(0.6)]).toEqual([8, 11, 6, 4]);
  });

  it.each([
    ["rounded", "4px"],
    ["sharp", "0px"],
    ["pill", "999px"],
    ["chamfer", "0px"],
    ["blob", "4px"],
  ])("shape %s has radius %s", (shape, radius) => {
    expect(keyRadius(shape)).toBe(radius);
  });

  it("every main block row is fifteen units wide and the layout has 104 distinct keys", () => {
    for (const row of MAIN_BLOCK) expect(row.reduce((units, k) => units + (k.w ?? 1), 0)).toBe(15);
    expect(new Set(ALL_KEYS.map((k) => k.code)).size).toBe(104);
    expect(ALL_KEYS).toHaveLength(104);
  });
});

describe("key colours", () => {
  it.each([
    ["#ABCDEF", "#abcdef"],
    ["#abc", "#aabbcc"],
    ["#abcdef80", "#abcdef"],
    ["#12", "#00f5ff"],
    ["red", "#00f5ff"],
    [undefined, "#00f5ff"],
  ])("%s draws as %s", (input, output) => {
    expect(normalizeKeyColor(input)).toBe(output);
  });

  it("keys without a category or palette entry use the default highlight whatever the theme", () => {
    const rakta = THEMES.find((t) => t.id === "rakta")!.preset.categoryColors!;
    const codes = ["Insert", "Delete", "PrintScreen", "Pause", "KeyA", "Enter"];
    const map = buildKeyColorMap(codes, rakta, getKeyCategory);
    expect(codes.map((c) => map.get(c))).toEqual(["#00f5ff", "#00f5ff", "#00f5ff", "#00f5ff", "#ff1111", "#ff4444"]);

    const partial = buildKeyColorMap(["KeyA", "Digit1"], { numeric: "#123456" }, getKeyCategory);
    expect([partial.get("KeyA"), partial.get("Digit1")]).toEqual(["#00f5ff", "#123456"]);
    expect(buildKeyColorMap(["Escape"], DEFAULT_CATEGORY_COLORS, getKeyCategory).get("Escape")).toBe("#00aabb");
  });
});

describe("legends", () => {
  const digit1 = { code: "Digit1", label: "1" };
  const keyA = { code: "KeyA", label: "A" };
  it.each([
    [digit1, false, "!", { legend: "1", secondary: "!" }],
    [digit1, true, "!", { legend: "!" }],
    [keyA, true, undefined, { legend: "A" }],
    [keyA, false, undefined, { legend: "A" }],
  ])("%o shift=%s", (def, shift, shifted, expected) => {
    expect(keyLegends(def, shift, shifted)).toEqual(expected);
  });
});
