import type { CSSProperties } from "react";
import { getKeyCategory } from "../audio/keySounds/keyMaps";
import { DEFAULT_VISUAL_SETTINGS, type CategoryColors } from "../visual/visualSettings";
import { normalizeKeyColor } from "../visualizer/keyLook";
import { mixColors, solidHex, usableColor } from "../visual/colorText";

const CHAMFER_CLIP =
  "polygon(2px 0, calc(100% - 2px) 0, 100% 2px, 100% calc(100% - 2px), calc(100% - 2px) 100%, 2px 100%, 0 calc(100% - 2px), 0 2px)";

/** The visual settings a mini key is drawn from. */
export interface MiniKeyAppearance {
  keyShape: string;
  glowIntensity: number;
  keyBaseColor: string;
  keyBorderColor: string;
}

/**
 * "#rrggbb" highlight colour of a key code under the given palette; the same
 * fallback as the main visualizer for keys without a category or a usable colour.
 */
export function miniKeyColor(code: string, categoryColors: CategoryColors): string {
  const category = getKeyCategory(code);
  return normalizeKeyColor(category === undefined ? undefined : categoryColors[category]);
}

/** Width in pixels of a key of w units: 8 px per unit plus the 1 px gaps it spans. */
export const miniKeyWidth = (w: number): number => 8 * w + (w - 1);

function shapeStyle(keyShape: string): CSSProperties {
  switch (keyShape) {
    case "rounded":
      return { borderRadius: 2 };
    case "pill":
      return { borderRadius: 99 };
    case "chamfer":
      return { borderRadius: 1, clipPath: CHAMFER_CLIP };
    default:
      return { borderRadius: 0 };
  }
}

/**
 * Inline style of one mini key. Held keys glow whatever the glow style, so the
 * overlay stays readable at a glance; a press shows at once, a release steps back
 * (`releasedHalfWay`).
 */
export function miniKeyStyle(w: number, held: boolean, color: string, look: MiniKeyAppearance): CSSProperties {
  const base: CSSProperties = {
    width: miniKeyWidth(w),
    height: 8,
    flexShrink: 0,
    ...shapeStyle(look.keyShape),
  };
  if (held) {
    const glow = Math.round(8 * look.glowIntensity);
    return {
      ...base,
      background: `linear-gradient(135deg, ${color}88, ${color}33)`,
      border: `1px solid ${color}cc`,
      boxShadow: `0 0 ${glow}px ${color}, 0 0 ${2 * glow}px ${color}44`,
      transform: "scaleY(0.88)",
    };
  }
  return {
    ...base,
    background: usableColor(look.keyBaseColor, DEFAULT_VISUAL_SETTINGS.keyBaseColor),
    border: `1px solid ${usableColor(look.keyBorderColor, DEFAULT_VISUAL_SETTINGS.keyBorderColor)}`,
    boxShadow: "none",
    transform: "scaleY(1)",
  };
}

/**
 * What a released key shows half way back to idle, for one step of the frame clock: the
 * border's colour, the glow and the squash half way, as a smooth 0.08 s fade passed them.
 */
export function releasedHalfWay(color: string, look: MiniKeyAppearance): Pick<CSSProperties, "borderColor" | "boxShadow" | "transform"> {
  const glow = Math.round(8 * look.glowIntensity);
  const idleBorder = usableColor(look.keyBorderColor, DEFAULT_VISUAL_SETTINGS.keyBorderColor);
  return {
    borderColor: mixColors(`${color}cc`, idleBorder, 0.5),
    boxShadow: `0 0 ${glow / 2}px ${mixColors(color, "#00000000", 0.5)}, 0 0 ${glow}px ${mixColors(`${color}44`, "#00000000", 0.5)}`,
    transform: "scaleY(0.94)",
  };
}

/** Inline style of the panel holding the rows: translucent key base colour, faint border. */
export function miniPanelStyle(look: Pick<MiniKeyAppearance, "keyBaseColor" | "keyBorderColor">): CSSProperties {
  const baseColor = solidHex(look.keyBaseColor) ?? DEFAULT_VISUAL_SETTINGS.keyBaseColor;
  const borderColor = solidHex(look.keyBorderColor) ?? DEFAULT_VISUAL_SETTINGS.keyBorderColor;
  return {
    background: `${baseColor}cc`,
    border: `1px solid ${borderColor}55`,
  };
}
