import { create } from "zustand";
import { AUDIO_SETTING_RANGES, DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "./audioSettings";
import { persistedRecord } from "../../storage/persistedRecord";
import { overlayStoredRecord } from "../../storage/storedRecord";
import { isOmLoopVariant } from "../engine/omLoop";
import { isOutputDeviceName } from "../output/outputDevices";
import { BRIDGE_LIST_LIMIT } from "../../shell/bridgeContract";

export const AUDIO_SETTINGS_STORAGE_KEY = "brimtone-settings";

/** The live record may carry fields written by other versions; they are kept and saved back. */
export type StoredAudioSettings = AudioSettings & Record<string, unknown>;

export interface AudioSettingsStore {
  settings: StoredAudioSettings;
  /** True once the stored settings have been read (at once, when the store is first used). */
  loaded: boolean;
  /** Shallow merge of the given fields; saved whole right away. */
  updateSettings: (partial: Partial<AudioSettings>) => void;
  /** Back to the defaults; the stored record is removed. */
  resetSettings: () => void;
  /** Re-reads the stored record over the defaults. */
  loadSettings: () => void;
}

/**
 * A stored list of program names: its names only, and only as many as the host takes (the
 * first ones), so a list grown by hand or by an older version cannot stall the page.
 */
function storedAppList(stored: readonly unknown[]): string[] {
  const apps: string[] = [];
  for (const app of stored) {
    if (apps.length === BRIDGE_LIST_LIMIT) break;
    if (typeof app === "string") apps.push(app);
  }
  return apps;
}

/**
 * Lays a stored record over the defaults. A field of the wrong type, or a number outside
 * its slider's range, falls back to its default (a hand-edited or foreign record must not
 * reach the engine as a string volume, a null switch or an endless gain); unknown fields
 * are kept as they are.
 */
export function mergeStoredSettings(stored: unknown): StoredAudioSettings {
  const merged = overlayStoredRecord<StoredAudioSettings>(
    DEFAULT_AUDIO_SETTINGS,
    stored,
    (field, value) => {
      if (field === "omLoopVariant" && !isOmLoopVariant(value)) return undefined;
      if (field === "outputDevice" && !isOutputDeviceName(value)) return undefined;
      if (field === "autoMuteApps") return Array.isArray(value) ? storedAppList(value) : undefined;
      return value;
    },
    AUDIO_SETTING_RANGES,
  );
  return merged ?? { ...DEFAULT_AUDIO_SETTINGS };
}

const stored = persistedRecord<StoredAudioSettings>(
  AUDIO_SETTINGS_STORAGE_KEY,
  () => ({ ...DEFAULT_AUDIO_SETTINGS }),
  mergeStoredSettings,
);

/** Reads the stored settings; anything unreadable yields the defaults, silently. */
export function readStoredSettings(): StoredAudioSettings {
  return stored.read() ?? { ...DEFAULT_AUDIO_SETTINGS };
}

/**
 * The main window's audio settings. Only the main interface uses this store,
 * so the stored record is read when the store is first created; nothing is
 * written until the first change.
 */
export const useAudioSettings = create<AudioSettingsStore>()((set, get) => ({
  settings: readStoredSettings(),
  loaded: true,
  updateSettings: (partial) => {
    const settings = { ...get().settings, ...partial };
    set({ settings });
    stored.write(settings);
  },
  resetSettings: () => {
    set({ settings: { ...DEFAULT_AUDIO_SETTINGS } });
    stored.remove();
  },
  loadSettings: () => set({ settings: readStoredSettings(), loaded: true }),
}));
