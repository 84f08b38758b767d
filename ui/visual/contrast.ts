/** Contrast of two colours as the WCAG 2.1 defines it, for "#rrggbb" colours. */

type Rgb = readonly [number, number, number];

function channels(hex: string): Rgb {
  const digits = hex.replace("#", "");
  return [0, 2, 4].map((at) => parseInt(digits.slice(at, at + 2), 16)) as unknown as Rgb;
}

function toHex(rgb: Rgb): string {
  return `#${rgb.map((c) => Math.round(Math.min(255, Math.max(0, c))).toString(16).padStart(2, "0")).join("")}`;
}

/** Relative luminance of an sRGB colour, 0 (black) to 1 (white). */
export function luminance(hex: string): number {
  const [r, g, b] = channels(hex).map((c) => {
    const s = c / 255;
    return s <= 0.04045 ? s / 12.92 : ((s + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

/** The contrast ratio, 1 to 21, whichever colour is lighter. */
export function contrastRatio(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

/** `top` at `opacity` painted over the opaque `under`, as the page composes it. */
export function over(top: string, opacity: number, under: string): string {
  const t = channels(top);
  const u = channels(under);
  return toHex([0, 1, 2].map((i) => t[i] * opacity + u[i] * (1 - opacity)) as unknown as Rgb);
}

/** AA for normal-size text; large text and the parts of controls need 3:1. */
export const AA_TEXT = 4.5;
export const AA_NON_TEXT = 3;

/**
 * The shade of `color` nearest to it (mixed toward white, or toward black when `background`
 * is the lighter) that reaches `target` against `background`; the colour itself when it does.
 */
export function nearestReadableShade(color: string, background: string, target = AA_TEXT): string {
  const toward = luminance(background) < 0.18 ? "#ffffff" : "#000000";
  for (let step = 0; step <= 100; step++) {
    const shade = over(toward, step / 100, color);
    if (contrastRatio(shade, background) >= target) return shade;
  }
  return toward;
}
