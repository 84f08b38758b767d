/**
 * The visual settings record shared by the main window and the overlay window (the
 * themes that preset it are in themes.ts).
 */
import { isPlainObject, overlayStoredRecord, type NumberRanges } from "../storage/storedRecord";
import { isColorText } from "./colorText";

export type KeyShape = "rounded" | "sharp" | "pill" | "chamfer";
export type GlowStyle = "solid" | "pulse" | "ripple-only" | "none";

/** Highlight colour per key category ("alpha", "numeric", ...); entries may be missing. */
export type CategoryColors = Record<string, string>;

export const KEY_SHAPES: readonly KeyShape[] = ["rounded", "sharp", "pill", "chamfer"];
export const GLOW_STYLES: readonly GlowStyle[] = ["solid", "pulse", "ripple-only", "none"];

export interface VisualSettings {
  theme: string;
  keyShape: KeyShape | string;
  glowStyle: GlowStyle | string;
  glowIntensity: number;
  keyBaseColor: string;
  keyBorderColor: string;
  keyLabelColor: string;
  keySize: number;
  showLabels: boolean;
  showRipple: boolean;
  /** Lit keys switch on and off with no ripple, fade or pulse (also when the system asks for less motion). */
  reduceMotion: boolean;
  backgroundGrid: boolean;
  backgroundOrbs: boolean;
  scanlines: boolean;
  categoryColors: CategoryColors;
  miniKeyboard: boolean;
}

/** The "rudra" palette. */
export const DEFAULT_CATEGORY_COLORS: Readonly<CategoryColors> = Object.freeze({
  alpha: "#00f5ff",
  numeric: "#00dde8",
  numpad: "#00c4cf",
  enter: "#00ffff",
  backspace: "#00aabb",
  space: "#00f5ff",
  modifier: "#00c8d4",
  function: "#00dde8",
  escape: "#00aabb",
  arrow: "#00f5ff",
  punctuation: "#00c4cf",
});

export const DEFAULT_VISUAL_SETTINGS: Readonly<VisualSettings> = Object.freeze({
  theme: "rudra",
  keyShape: "rounded",
  glowStyle: "solid",
  glowIntensity: 0.7,
  keyBaseColor: "#0a0a1f",
  keyBorderColor: "#1a1a4e",
  keyLabelColor: "#ffffff",
  keySize: 1,
  showLabels: true,
  showRipple: true,
  reduceMotion: false,
  backgroundGrid: true,
  backgroundOrbs: true,
  scanlines: true,
  categoryColors: DEFAULT_CATEGORY_COLORS,
  miniKeyboard: false,
});

/** The ranges of the visual panel's sliders; a stored value outside its range is not used. */
export const VISUAL_SETTING_RANGES: NumberRanges = Object.freeze({
  glowIntensity: [0, 1],
  keySize: [0.6, 1.4],
});

/**
 * Lays a stored record over the defaults. A field whose stored value has the
 * wrong type keeps its default, so a hand-edited or older record can never put
 * a string where the visualizer does arithmetic. Unknown fields are kept so a
 * newer version's additions survive a round trip. Returns undefined when the
 * value is not an object at all.
 */
export function mergeStoredVisual(stored: unknown): VisualSettings | undefined {
  return overlayStoredRecord<VisualSettings>(
    DEFAULT_VISUAL_SETTINGS,
    stored,
    (field, value) => {
      if (STORED_COLOR_FIELDS.has(field)) return isColorText(value) ? value : undefined;
      if (field !== "categoryColors") return value;
      return isPlainObject(value) ? storedCategoryColors(value) : undefined;
    },
    VISUAL_SETTING_RANGES,
  );
}

/** The key colour fields; a stored text that is not a colour of the program's form keeps the default. */
const STORED_COLOR_FIELDS: ReadonlySet<string> = new Set(["keyBaseColor", "keyBorderColor", "keyLabelColor"]);

/**
 * A stored colour table: each colour text of the program's form is kept; anything else in
 * its place gives the category its default colour, or no entry when it has none.
 */
function storedCategoryColors(stored: Record<string, unknown>): CategoryColors {
  const colors: CategoryColors = {};
  for (const [category, color] of Object.entries(stored)) {
    if (isColorText(color)) colors[category] = color;
    else if (Object.prototype.hasOwnProperty.call(DEFAULT_CATEGORY_COLORS, category))
      colors[category] = DEFAULT_CATEGORY_COLORS[category];
  }
  return colors;
}
