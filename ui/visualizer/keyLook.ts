/**
 * Pure helpers for how a visualized key looks: geometry, shape, colour and glow.
 * Shared with the overlay's mini keys.
 */
import { KEY_SPACING_PX, KEY_UNIT_PX, type KeyDef } from "./layout";
import { alphaHex, solidHex } from "../visual/colorText";

/** Colour of a held key whose category has no (usable) colour. */
export const FALLBACK_KEY_COLOR = "#00f5ff";

export const CHAMFER_CLIP_PATH =
  "polygon(4px 0%, calc(100% - 4px) 0%, 100% 4px, 100% calc(100% - 4px), calc(100% - 4px) 100%, 4px 100%, 0% calc(100% - 4px), 0% 4px)";

/**
 * A category colour as "#rrggbb". Translucent shades are made by appending two
 * alpha digits, which only works on the six-digit form; anything that is not a
 * hex colour (a half-typed "#12", a colour name) falls back to the default
 * highlight rather than producing a broken colour.
 */
export function normalizeKeyColor(color: unknown): string {
  return solidHex(color) ?? FALLBACK_KEY_COLOR;
}

/** Outer glow of 18·i px at alpha 255·i, inner glow of 0.6 of that blur at alpha 22. */
export function heldKeyShadow(color: string, glowIntensity: number): string {
  const intensity = Math.min(1, Math.max(0, Number.isFinite(glowIntensity) ? glowIntensity : 0));
  const blur = Math.round(18 * intensity);
  const inner = Math.round(0.6 * blur);
  return `0 0 ${blur}px ${color}${alphaHex(intensity)}, inset 0 0 ${inner}px ${color}22`;
}

export function keyRadius(shape: string): string {
  switch (shape) {
    case "sharp":
    case "chamfer":
      return "0px";
    case "pill":
      return "999px";
    default:
      return "4px";
  }
}

export function keyShapeStyle(shape: string): { borderRadius: string; clipPath?: string } {
  return shape === "chamfer" ? { borderRadius: "0px", clipPath: CHAMFER_CLIP_PATH } : { borderRadius: keyRadius(shape) };
}

/** Width in px of a key `w` units wide: the spacing it spans scales with the key. */
export function keyWidthPx(w: number, keySize: number): number {
  return (KEY_UNIT_PX * w + (w - 1) * KEY_SPACING_PX) * keySize;
}

export function keyHeightPx(keySize: number): number {
  return KEY_UNIT_PX * keySize;
}

export function keyGapPx(def: KeyDef, keySize: number): number {
  return def.gap ? KEY_UNIT_PX * def.gap * keySize : 0;
}

export function legendSizePx(keySize: number): number {
  return Math.round(8 * keySize);
}

export function secondaryLegendSizePx(keySize: number): number {
  return Math.round(6 * keySize);
}

/** Key code → highlight colour, for the codes given; rebuilt only when the palette changes. */
export function buildKeyColorMap(
  codes: readonly string[],
  categoryColors: Readonly<Record<string, string>>,
  categoryOf: (code: string) => string | undefined,
): Map<string, string> {
  const map = new Map<string, string>();
  for (const code of codes) {
    const category = categoryOf(code);
    map.set(code, normalizeKeyColor(category === undefined ? undefined : categoryColors[category]));
  }
  return map;
}

export interface KeyLegends {
  legend: string;
  /** The shifted character shown small in the corner, when it differs from the main legend. */
  secondary?: string;
}

export function keyLegends(def: KeyDef, shiftHeld: boolean, shiftedLabel: string | undefined): KeyLegends {
  const legend = shiftHeld && shiftedLabel !== undefined ? shiftedLabel : def.label;
  return shiftedLabel !== undefined && shiftedLabel !== legend ? { legend, secondary: shiftedLabel } : { legend };
}
