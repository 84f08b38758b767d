/** The seven named themes with their presets, in the order the visual panel shows them. */
import { DEFAULT_CATEGORY_COLORS, type CategoryColors, type VisualSettings } from "./visualSettings";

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
      // Lightened from #aa00ff (3.9:1 on the key) to the nearest shade that reads at 4.5:1.
      keyLabelColor: "#b92eff",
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

/** The record after choosing a theme: current fields, then the preset, then the id. */
export function withTheme(current: VisualSettings, themeId: string): VisualSettings {
  const preset = findTheme(themeId)?.preset ?? {};
  return { ...current, ...preset, theme: themeId };
}
