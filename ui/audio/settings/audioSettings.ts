import type { NumberRanges } from "../../storage/storedRecord";
import type { OmLoopVariant } from "../engine/omLoop";

/** Every user choice that concerns sound, plus the two capture options the host must know. */
export interface AudioSettings {
  volume: number;
  pitch: number;
  playbackRate: number;
  reverb: boolean;
  reverbAmount: number;
  stereoSpread: boolean;
  randomPitch: boolean;
  randomPitchAmount: number;
  enabled: boolean;
  activeProfile: string;
  globalCapture: boolean;
  keepMiniKeyboardOnClose: boolean;
  omLoopEnabled: boolean;
  omLoopVolume: number;
  omLoopVariant: OmLoopVariant;
  /** The global mute shortcut as modifiers and a web key code ("Ctrl+Alt+KeyM"); "" for none. */
  muteShortcut: string;
  /** Mute while a full-screen window has the focus. */
  autoMuteFullScreen: boolean;
  /** Mute while a window of one of these programs (WM_CLASS names) has the focus. */
  autoMuteApps: string[];
  /** The sound server's device the host plays on, by name; "" for the system default. */
  outputDevice: string;
}

export const DEFAULT_AUDIO_SETTINGS: Readonly<AudioSettings> = Object.freeze({
  volume: 0.8,
  pitch: 1,
  playbackRate: 1,
  reverb: false,
  reverbAmount: 0.2,
  stereoSpread: true,
  randomPitch: true,
  randomPitchAmount: 0.05,
  enabled: true,
  activeProfile: "nadayoga",
  globalCapture: true,
  keepMiniKeyboardOnClose: false,
  omLoopEnabled: false,
  omLoopVolume: 0.35,
  omLoopVariant: "heart",
  muteShortcut: "Ctrl+Alt+KeyM",
  autoMuteFullScreen: false,
  autoMuteApps: [],
  outputDevice: "",
});

/** The ranges of the settings panel's sliders; a stored value outside its range is not used. */
export const AUDIO_SETTING_RANGES: NumberRanges = Object.freeze({
  volume: [0, 1],
  pitch: [0.5, 2],
  playbackRate: [0.5, 2],
  reverbAmount: [0, 1],
  randomPitchAmount: [0, 0.2],
  omLoopVolume: [0, 1],
});
