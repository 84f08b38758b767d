import { nearestReadableShade } from "../visual/contrast";

/** The lightest background a panel's text sits on: a group box (the card colour at 30 %) over the page. */
export const PANEL_TEXT_BACKGROUND = "#080819";

const shades = new Map<string, string>();

/**
 * A row's or section's own colour as text: the colour itself, or its nearest lighter shade
 * where it would read below 4.5:1 on a panel (the deep purple of some rows).
 */
export function readableOnPanel(color: string): string {
  let shade = shades.get(color);
  if (shade === undefined) {
    shade = /^#[0-9a-f]{6}$/i.test(color) ? nearestReadableShade(color, PANEL_TEXT_BACKGROUND) : color;
    shades.set(color, shade);
  }
  return shade;
}
