import type { AudioSettings } from "../audio/settings/audioSettings";
import { HostKeySounds } from "../audio/keySounds/hostKeySounds";
import { soundEngine } from "../audio/engine/SoundEngine";

/** Wheel steps closer together than this sound once, from either source. */
export const WHEEL_THROTTLE_MS = 35;

/** The host plays captured input itself once it holds the engine's table (desktop program only). */
export const hostKeySounds = new HostKeySounds(soundEngine, WHEEL_THROTTLE_MS);

/** Whether the user wants the system-wide listener on. */
export const captureWanted = (settings: AudioSettings) => settings.globalCapture !== false;
