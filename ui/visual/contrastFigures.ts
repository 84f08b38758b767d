/**
 * The contrast of the page's text and focus ring, computed from the palette and the theme
 * table: what the documentation lists and what the tests hold to WCAG 2.1 AA.
 */
import { AA_NON_TEXT, AA_TEXT, contrastRatio, over } from "./contrast";
import { THEMES } from "./themes";
import { DEFAULT_VISUAL_SETTINGS } from "./visualSettings";

export interface ContrastPair {
  what: string;
  foreground: string;
  background: string;
  /** The foreground before it was lightened to reach the target, if it was. */
  was?: string;
  target: number;
}

const BG = "#050510";
const SURFACE = "#0a0a1f";
const CARD = "#0f0f2e";
/** Group boxes: the card colour at 30 % over the page. */
const GROUP_BOX = over(CARD, 0.3, BG);
const CHIP = "#1a1a4e";
const FOCUS = "#00f5ff";

/** Text and ring of the page itself: the same in every theme (themes colour the keys). */
export const PAGE_PAIRS: readonly ContrastPair[] = [
  { what: "Body text on a card", foreground: "#e0d7ff", background: CARD, target: AA_TEXT },
  { what: "Muted text (descriptions, captions) on a card", foreground: "#8379af", was: "#6b5fa0", background: CARD, target: AA_TEXT },
  {
    what: "Log time and category on the newest row (a yellow entry)",
    foreground: "#8379af",
    was: "#6b5fa0",
    background: over("#ffe600", 0x11 / 255, over(CARD, 0.2, BG)),
    target: AA_TEXT,
  },
  { what: "Hint line and range ends on a group box", foreground: "#8379af", was: "#1a1a4e", background: GROUP_BOX, target: AA_TEXT },
  { what: "Profile chip text on its chip", foreground: "#8a81b4", was: "#6b5fa0", background: CHIP, target: AA_TEXT },
  { what: "Theme card name and tagline", foreground: "#7b7599", was: "#5a5280", background: SURFACE, target: AA_TEXT },
  { what: "Purple rows, tab and monitor texts on a card", foreground: "#c721ff", was: "#bf00ff", background: CARD, target: AA_TEXT },
  { what: "Alert red (problems, reset) on a group box", foreground: "#ff0044", background: GROUP_BOX, target: AA_TEXT },
  { what: "Focus ring against the page", foreground: FOCUS, background: BG, target: AA_NON_TEXT },
  { what: "Focus ring against a card", foreground: FOCUS, background: CARD, target: AA_NON_TEXT },
  { what: "Focus ring against a chosen theme card", foreground: FOCUS, background: over(FOCUS, 0x0d / 255, BG), target: AA_NON_TEXT },
];

/** Earlier key legend colours of themes whose legends were lightened. */
const KEY_LABEL_WAS: Readonly<Record<string, string>> = { indralok: "#aa00ff" };

/** Per theme: the key legends on idle keys. */
export function themePairs(): { theme: string; pairs: ContrastPair[] }[] {
  return THEMES.map((theme) => {
    const base = theme.preset.keyBaseColor ?? DEFAULT_VISUAL_SETTINGS.keyBaseColor;
    const label = theme.preset.keyLabelColor ?? DEFAULT_VISUAL_SETTINGS.keyLabelColor;
    return {
      theme: theme.id,
      pairs: [
        { what: "Key legend on an idle key", foreground: label, background: base, was: KEY_LABEL_WAS[theme.id], target: AA_TEXT },
      ],
    };
  });
}

export const ratioOf = (pair: Pick<ContrastPair, "foreground" | "background">) =>
  contrastRatio(pair.foreground, pair.background);
