const HEX = /^#([0-9a-f]{3,4}|[0-9a-f]{6}|[0-9a-f]{8})$/i;
const COLOR_TEXT = /^#[0-9a-f]{6}([0-9a-f]{2})?$/i;

/** Whether a text is a colour as the program writes them: "#rrggbb", or "#rrggbbaa" for a translucent shade. */
export function isColorText(text: unknown): text is string {
  return typeof text === "string" && COLOR_TEXT.test(text);
}

/**
 * The "#rrggbb" form of a hex colour text (3, 4, 6 or 8 digits; any alpha is
 * dropped), or undefined for anything else. Looks that append their own alpha
 * digits need this form, and a half-typed override such as "#12" must not
 * produce a broken colour.
 */
export function solidHex(text: unknown): string | undefined {
  if (typeof text !== "string") return undefined;
  const value = text.trim();
  if (!HEX.test(value)) return undefined;
  const digits = value.slice(1).toLowerCase();
  if (digits.length <= 4) return `#${digits[0]}${digits[0]}${digits[1]}${digits[1]}${digits[2]}${digits[2]}`;
  return `#${digits.slice(0, 6)}`;
}

/** A 0–1 fraction as the two lower-case alpha digits (00–ff) of a "#rrggbbaa" colour. */
export function alphaHex(fraction: number): string {
  const clamped = Math.min(1, Math.max(0, Number.isFinite(fraction) ? fraction : 0));
  return Math.round(255 * clamped).toString(16).padStart(2, "0");
}

/** The text itself when it is a colour a style can use as given, else the fallback. */
export function usableColor(text: unknown, fallback: string): string {
  if (typeof text !== "string") return fallback;
  const value = text.trim();
  if (HEX.test(value)) return value;
  if (value !== "" && typeof CSS !== "undefined" && typeof CSS.supports === "function" && CSS.supports("color", value)) {
    return value;
  }
  return fallback;
}

function channels(color: string): [number, number, number, number] | undefined {
  const hex = typeof color === "string" ? color.trim() : "";
  if (!HEX.test(hex)) return undefined;
  let digits = hex.slice(1);
  if (digits.length <= 4) digits = [...digits].map((digit) => digit + digit).join("");
  const byte = (at: number) => parseInt(digits.slice(at, at + 2), 16);
  return [byte(0), byte(2), byte(4), digits.length === 8 ? byte(6) / 255 : 1];
}

/**
 * The colour `progress` of the way from `from` to `to` (hex texts), mixed as a transition
 * mixes them (premultiplied by alpha), as a plain "rgba()" text; `to` when either is no hex colour.
 */
export function mixColors(from: string, to: string, progress: number): string {
  const a = channels(from);
  const b = channels(to);
  if (!a || !b) return to;
  const alpha = a[3] + (b[3] - a[3]) * progress;
  const channel = (i: number) =>
    alpha === 0 ? 0 : Math.round((a[i] * a[3] + (b[i] * b[3] - a[i] * a[3]) * progress) / alpha);
  return `rgba(${channel(0)}, ${channel(1)}, ${channel(2)}, ${Math.round(alpha * 1000) / 1000})`;
}
