export type MouseSoundKind = "left" | "right" | "scroll-up" | "scroll-down";

export interface MouseSoundSpec {
  /** Sample file in the profile's folder. */
  file: string;
  /** Factor on the playback rate. */
  rate: number;
  /** Fixed stereo position used while stereo spread is on. */
  pan: number;
  fallbackFrequency: number;
  fallbackType: OscillatorType;
  /** Fallback tone length in seconds. */
  fallbackLength: number;
}

export const MOUSE_SOUND_KINDS: readonly MouseSoundKind[] = ["left", "right", "scroll-up", "scroll-down"];

export const MOUSE_SOUNDS: Readonly<Record<MouseSoundKind, MouseSoundSpec>> = {
  left: { file: "mouse-click.wav", rate: 1, pan: -0.4, fallbackFrequency: 1100, fallbackType: "square", fallbackLength: 0.02 },
  right: { file: "mouse-click.wav", rate: 0.93, pan: 0.4, fallbackFrequency: 900, fallbackType: "square", fallbackLength: 0.025 },
  "scroll-up": { file: "mouse-scroll.wav", rate: 1.15, pan: 0, fallbackFrequency: 1450, fallbackType: "triangle", fallbackLength: 0.012 },
  "scroll-down": { file: "mouse-scroll.wav", rate: 1.15, pan: 0, fallbackFrequency: 1250, fallbackType: "triangle", fallbackLength: 0.012 },
};

/** Kind for a button press inside the page (0 primary, 1 middle, 2 secondary). */
export function pageButtonKind(button: number): MouseSoundKind | undefined {
  return button === 0 ? "left" : button === 2 ? "right" : undefined;
}

/** Kind for a host button number (1 left, 2 right, 3 middle, 0 other). */
export function hostButtonKind(button: number | undefined): MouseSoundKind | undefined {
  return button === 1 ? "left" : button === 2 ? "right" : undefined;
}

/** Kind for a wheel step: negative is toward the top of the page. */
export function wheelKind(signedStep: number | undefined): MouseSoundKind {
  return typeof signedStep === "number" && signedStep < 0 ? "scroll-up" : "scroll-down";
}
