export type OmLoopVariant = "heart" | "earth" | "crown" | "all";

export interface OmLoopVariantInfo {
  value: OmLoopVariant;
  label: string;
  description: string;
  /** Recordings at the root of the served content, played at once. */
  files: readonly string[];
}

/** The Om drone choices, in the order the settings panel lists them. */
export const OM_LOOP_VARIANTS: readonly OmLoopVariantInfo[] = [
  { value: "heart", label: "Heart", description: "Soft and warm Om tone.", files: ["om_heart.wav"] },
  { value: "earth", label: "Earth", description: "Grounded and deep Om tone.", files: ["om_earth.wav"] },
  { value: "crown", label: "Crown", description: "Bright and airy Om tone.", files: ["om_crown.wav"] },
  {
    value: "all",
    label: "All Three Together",
    description: "Layer Heart, Earth, and Crown together.",
    files: ["om_heart.wav", "om_earth.wav", "om_crown.wav"],
  },
];

export function isOmLoopVariant(value: unknown): value is OmLoopVariant {
  return OM_LOOP_VARIANTS.some((variant) => variant.value === value);
}

/** Files of a variant; an unknown variant has none and so stays silent. */
export function omLoopFiles(variant: string): readonly string[] {
  return OM_LOOP_VARIANTS.find((entry) => entry.value === variant)?.files ?? [];
}

/**
 * Linear volume of each Om player: the level limited to 0..1, split three ways
 * when all recordings play together so the layered drone is no louder.
 */
export function omLoopPlayerVolume(level: number, variant: string): number {
  const v = Number.isFinite(level) ? Math.min(1, Math.max(0, level)) : 0;
  return variant === "all" ? v / 3 : v;
}
