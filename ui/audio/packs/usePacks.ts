import { create } from "zustand";
import { getDesktopAPI, type Unsubscribe } from "../../shell/desktopAPI";
import { isPlainObject } from "../../storage/storedRecord";
import { SOUND_PROFILES } from "../keySounds/soundProfiles";
import { DEFAULT_AUDIO_SETTINGS } from "../settings/audioSettings";
import { useAudioSettings } from "../settings/useAudioSettings";
import {
  USER_PACK_PREFIX,
  isUserPackId,
  parseBrokenPacks,
  parsePack,
  parsePacks,
  type BrokenPack,
  type ListedPack,
  type UserPack,
} from "./userPacks";

/** The import or export running in the host: the file's name and how far it has come. */
export interface PackImport {
  source: string;
  percent: number;
  /** True for an export (a .zip being written), false for an import. */
  exporting: boolean;
}

export interface PacksStore {
  packs: ListedPack[];
  /** Folders in the packs folder that cannot be played, with the reason. */
  broken: BrokenPack[];
  /** The running import or export, until its outcome arrives. */
  importing: PackImport | null;
  /** True once the host has listed its packs (at once outside the desktop program: no packs). */
  loaded: boolean;
  /** The last refusal or notice ("Pack not imported: …"), until the next import or export. */
  message: string | null;
  /** Where the last export was written, until the next import or export. */
  exported: string | null;
  /** Asks the host for the installed packs and follows its changes. */
  start: () => Unsubscribe;
  /** A listed pack with its sounds, asked of the host; undefined when it cannot be had. */
  loadPack: (pack: ListedPack) => Promise<UserPack | undefined>;
  importPack: () => void;
  cancelImport: () => void;
  removePack: (folder: string) => Promise<void>;
  exportPack: (folder: string) => void;
}

const profileName = (id: string): string => SOUND_PROFILES.find((profile) => profile.id === id)?.name ?? id;

/**
 * A stored choice of a pack that is gone, or that cannot be played, falls back to the
 * default profile; what happened, to tell the user, or null when the choice stands.
 */
function keepChoiceValid(packs: readonly ListedPack[], broken: readonly BrokenPack[], before: readonly ListedPack[]): string | null {
  const { settings, updateSettings } = useAudioSettings.getState();
  const active = settings.activeProfile;
  if (!isUserPackId(active) || packs.some((pack) => pack.id === active)) return null;
  const fallback = DEFAULT_AUDIO_SETTINGS.activeProfile;
  updateSettings({ activeProfile: fallback });
  const greyed = broken.find((pack) => pack.id === active);
  const name = before.find((pack) => pack.id === active)?.name ?? greyed?.name ?? active.slice(USER_PACK_PREFIX.length);
  return greyed
    ? `The chosen pack ${name} cannot be played (${greyed.error}): ${profileName(fallback)} plays instead`
    : `The chosen pack ${name} is no longer installed: ${profileName(fallback)} plays instead`;
}

/** The user's sound packs, kept by the host; only the main interface uses this store. */
export const usePacks = create<PacksStore>()((set, get) => {
  const apply = (list: unknown) => {
    // A pack that did not change keeps its object, so the active one is not loaded again
    // when another pack comes or goes.
    const before = get().packs;
    const previous = new Map(before.map((pack) => [pack.id, pack]));
    const packs = parsePacks(list).map((pack) => {
      const old = previous.get(pack.id);
      return old && JSON.stringify(old) === JSON.stringify(pack) ? old : pack;
    });
    const broken = parseBrokenPacks(list);
    set({ packs, broken, loaded: true });
    const reset = keepChoiceValid(packs, broken, before);
    if (reset) set({ message: reset, exported: null });
  };
  return {
    packs: [],
    broken: [],
    importing: null,
    loaded: false,
    message: null,
    exported: null,
    start: () => {
      const api = getDesktopAPI();
      if (!api?.listPacks) {
        apply([]);
        return () => {};
      }
      const offChanged = api.onPacksChanged((payload) => {
        if (!isPlainObject(payload)) return;
        apply(payload.packs);
        if ("imported" in payload || "error" in payload || "cancelled" in payload || "exported" in payload)
          set({ importing: null });
        if (typeof payload.error === "string") set({ message: payload.error, exported: null });
        if (typeof payload.notice === "string") set({ message: payload.notice, exported: null });
        if (typeof payload.exported === "string") set({ exported: payload.exported, message: null });
      });
      const offProgress = api.onPackImportProgress((payload) => {
        if (!isPlainObject(payload) || typeof payload.source !== "string" || typeof payload.percent !== "number") return;
        // A new import or export (from the button or a drop) clears what the last one said.
        if (get().importing === null) set({ message: null, exported: null });
        set({
          importing: {
            source: payload.source,
            percent: Math.min(100, Math.max(0, Math.round(payload.percent))),
            exporting: payload.exporting === true,
          },
        });
      });
      // While the host is still reading the packs folder it refuses; the listing then
      // arrives as a packs-changed event.
      api.listPacks().then(apply, () => {});
      return () => {
        offChanged();
        offProgress();
      };
    },
    loadPack: async (pack) => {
      const api = getDesktopAPI();
      if (!api?.getPack) return undefined;
      try {
        return parsePack(await api.getPack(pack.folder));
      } catch (error) {
        console.warn(`[usePacks] Could not get pack ${pack.name}:`, error);
        return undefined;
      }
    },
    importPack: () => {
      set({ message: null, exported: null });
      getDesktopAPI()
        ?.importPack()
        .catch((error: unknown) =>
          set({ message: `Pack not imported: ${error instanceof Error ? error.message : String(error)}` }),
        );
    },
    exportPack: (folder) => {
      set({ message: null, exported: null });
      getDesktopAPI()
        ?.exportPack(folder)
        .catch((error: unknown) =>
          set({ message: `Pack not exported: ${error instanceof Error ? error.message : String(error)}` }),
        );
    },
    cancelImport: () => {
      getDesktopAPI()
        ?.cancelPackImport()
        .catch(() => {
          /* the import has already ended; its outcome arrives as usual */
        });
    },
    removePack: async (folder) => {
      const api = getDesktopAPI();
      if (!api) return;
      apply(await api.removePack(folder));
    },
  };
});
