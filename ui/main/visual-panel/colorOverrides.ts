import { KEY_CATEGORIES, type KeyCategory } from "../../audio/keySounds/keyMaps";
import type { CategoryColors, VisualSettings } from "../../visual/visualSettings";
import { solidHex } from "../../visual/colorText";

/** The key colours a user can override; each also has a colour row. */
export type KeyColorField = "keyBaseColor" | "keyBorderColor" | "keyLabelColor";

export const KEY_COLOR_ROWS: readonly { field: KeyColorField; label: string; description: string }[] = [
  { field: "keyBaseColor", label: "Key Base Color", description: "Idle background color for keys." },
  { field: "keyBorderColor", label: "Key Border Color", description: "Idle border color for keys." },
  { field: "keyLabelColor", label: "Key Label Color", description: "Idle label color for keys." },
];

/** Categories with an override row, in panel order; Escape has no row and keeps its theme colour. */
export const OVERRIDE_CATEGORIES: readonly KeyCategory[] = KEY_CATEGORIES.filter((category) => category !== "escape");

export const categoryRowLabel = (category: string): string =>
  `${category.charAt(0).toUpperCase()}${category.slice(1)} Keys`;

/**
 * Any hand-picked colour leaves the named theme behind, so each override also
 * switches the theme to "custom" (keeping every other colour as it is).
 */
export function keyColorChange(field: KeyColorField, text: string): Partial<VisualSettings> {
  return { [field]: text, theme: "custom" };
}

export function categoryColorChange(current: CategoryColors, category: string, text: string): Partial<VisualSettings> {
  return { theme: "custom", categoryColors: { ...current, [category]: text } };
}

/**
 * The value a native colour picker can show for a stored text: pickers only take
 * "#rrggbb", while the stored text may be short, translucent or half typed.
 */
export function pickerValue(text: string | undefined): string {
  return solidHex(text) ?? "#000000";
}
