/**
 * The visual settings record shared by the main window and the overlay window,
 * and the seven named themes with their presets.
 */
import { isPlainObject, overlayStoredRecord, type NumberRanges } from "../storage/storedRecord";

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
  backgroundGrid: true,
  backgroundOrbs: true,
  scanlines: true,
  categoryColors: DEFAULT_CATEGORY_COLORS,
  miniKeyboard: false,
});

/** The fields a theme choice overwrites; "custom" only resets the palette. */
export type ThemePreset = Partial<
  Pick<
    VisualSettings,
    "keyBaseColor" | "keyBorderColor" | "keyLabelColor" | "backgroundGrid" | "backgroundOrbs" | "scanlines" | "categoryColors"
  >
>;

export interface ThemeDefinition {
  id: string;
  label: string;
  devanagari: string;
  tagline: string;
  preview: readonly [string, string, string];
  preset: ThemePreset;
}

/** Builds a palette from the eleven colours in canonical category order. */
function palette(
  alpha: string,
  numeric: string,
  numpad: string,
  enter: string,
  backspace: string,
  space: string,
  modifier: string,
  fn: string,
  escape: string,
  arrow: string,
  punctuation: string,
): CategoryColors {
  return Object.freeze({
    alpha,
    numeric,
    numpad,
    enter,
    backspace,
    space,
    modifier,
    function: fn,
    escape,
    arrow,
    punctuation,
  });
}

/** The themes in the order the visual panel shows them. */
export const THEMES: readonly ThemeDefinition[] = Object.freeze([
  {
    id: "rudra",
    label: "Rudra",
    devanagari: "रुद्र",
    tagline: "Fierce form of Shiva",
    preview: ["#00f5ff", "#00c8d4", "#008fa0"],
    preset: {
      keyBaseColor: "#0a0a1f",
      keyBorderColor: "#1a1a4e",
      keyLabelColor: "#ffffff",
      backgroundGrid: true,
      backgroundOrbs: true,
      scanlines: true,
      categoryColors: DEFAULT_CATEGORY_COLORS,
    },
  },
  {
    id: "vana",
    label: "Vana",
    devanagari: "वन",
    tagline: "Sacred forest energy",
    preview: ["#00ff41", "#00cc33", "#008822"],
    preset: {
      keyBaseColor: "#001a00",
      keyBorderColor: "#003300",
      keyLabelColor: "#00ff00",
      backgroundGrid: true,
      backgroundOrbs: false,
      scanlines: true,
      categoryColors: palette(
        "#00ff41", "#00dd38", "#00bb2f", "#00ff66", "#009922", "#00ff41",
        "#00cc33", "#00dd38", "#009922", "#00ff41", "#00bb2f",
      ),
    },
  },
  {
    id: "indralok",
    label: "Indralok",
    devanagari: "इन्द्रलोक",
    tagline: "Heaven of Indra",
    preview: ["#b967ff", "#9944cc", "#661199"],
    preset: {
      keyBaseColor: "#1a0028",
      keyBorderColor: "#3d0066",
      keyLabelColor: "#aa00ff",
      backgroundGrid: true,
      backgroundOrbs: true,
      scanlines: false,
      categoryColors: palette(
        "#b967ff", "#a455ee", "#8f44cc", "#cc88ff", "#7733aa", "#b967ff",
        "#a455ee", "#9944dd", "#7733aa", "#b967ff", "#8f44cc",
      ),
    },
  },
  {
    id: "rakta",
    label: "Rakta",
    devanagari: "रक्त",
    tagline: "Shakti power & courage",
    preview: ["#ff1111", "#cc0000", "#880000"],
    preset: {
      keyBaseColor: "#1a0000",
      keyBorderColor: "#330000",
      keyLabelColor: "#ff0000",
      backgroundGrid: false,
      backgroundOrbs: true,
      scanlines: false,
      categoryColors: palette(
        "#ff1111", "#ee0000", "#cc0000", "#ff4444", "#aa0000", "#ff1111",
        "#dd0000", "#ee0000", "#aa0000", "#ff1111", "#cc0000",
      ),
    },
  },
  {
    id: "himavan",
    label: "Himavan",
    devanagari: "हिमवान",
    tagline: "Lord of Himalayas",
    preview: ["#ffffff", "#ccddee", "#99bbcc"],
    preset: {
      keyBaseColor: "#001428",
      keyBorderColor: "#003366",
      keyLabelColor: "#66ccff",
      backgroundGrid: true,
      backgroundOrbs: true,
      scanlines: false,
      categoryColors: palette(
        "#ffffff", "#eef4ff", "#ddeeff", "#ffffff", "#aaccdd", "#ffffff",
        "#ccddee", "#ddeeff", "#aaccdd", "#ffffff", "#ddeeff",
      ),
    },
  },
  {
    id: "kesariya",
    label: "Kesariya",
    devanagari: "केसरिया",
    tagline: "Sacred saffron of India",
    preview: ["#ff9900", "#ffcc00", "#ff6600"],
    preset: {
      keyBaseColor: "#1a0e00",
      keyBorderColor: "#3d2200",
      keyLabelColor: "#ffaa00",
      backgroundGrid: false,
      backgroundOrbs: true,
      scanlines: false,
      categoryColors: palette(
        "#ff9900", "#ffaa22", "#ee8800", "#ffcc00", "#cc6600", "#ff9900",
        "#ffaa22", "#ffbb33", "#cc6600", "#ff9900", "#ee8800",
      ),
    },
  },
  {
    id: "custom",
    label: "Custom",
    devanagari: "कस्टम",
    tagline: "Your own colors",
    preview: ["#888888", "#666666", "#444444"],
    preset: { categoryColors: DEFAULT_CATEGORY_COLORS },
  },
] as ThemeDefinition[]);

export function findTheme(id: string): ThemeDefinition | undefined {
  return THEMES.find((theme) => theme.id === id);
}

/**
 * Lays a stored record over the defaults. A field whose stored value has the
 * wrong type keeps its default, so a hand-edited or older record can never put
 * a string where the visualizer does arithmetic. Unknown fields are kept so a
 * newer version's additions survive a round trip. Returns undefined when the
 * value is not an object at all.
 */
/** The ranges of the visual panel's sliders; a stored value outside its range is not used. */
export const VISUAL_SETTING_RANGES: NumberRanges = Object.freeze({
  glowIntensity: [0, 1],
  keySize: [0.6, 1.4],
});

export function mergeStoredVisual(stored: unknown): VisualSettings | undefined {
  return overlayStoredRecord<VisualSettings>(
    DEFAULT_VISUAL_SETTINGS,
    stored,
    (field, value) => {
      if (field !== "categoryColors") return value;
      // Only the colour texts of a colour table are kept.
      if (!isPlainObject(value)) return undefined;
      const colors: CategoryColors = {};
      for (const [category, color] of Object.entries(value)) {
        if (typeof color === "string") colors[category] = color;
      }
      return colors;
    },
    VISUAL_SETTING_RANGES,
  );
}

/** The record after choosing a theme: current fields, then the preset, then the id. */
export function withTheme(current: VisualSettings, themeId: string): VisualSettings {
  const preset = findTheme(themeId)?.preset ?? {};
  return { ...current, ...preset, theme: themeId };
}
