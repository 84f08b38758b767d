import { create } from "zustand";
import { getDesktopAPI, type Unsubscribe } from "../../shell/desktopAPI";
import { isPlainObject } from "../../storage/storedRecord";
import { DEFAULT_AUDIO_SETTINGS } from "../settings/audioSettings";
import { useAudioSettings } from "../settings/useAudioSettings";
import { isUserPackId, parseBrokenPacks, parsePacks, type BrokenPack, type UserPack } from "./userPacks";

/** The import running in the host: the chosen file's name and how far it has come. */
export interface PackImport {
  source: string;
  percent: number;
}

export interface PacksStore {
  packs: UserPack[];
  /** Folders in the packs folder that cannot be played, with the reason. */
  broken: BrokenPack[];
  /** The running import, until its outcome arrives. */
  importing: PackImport | null;
  /** True once the host has answered (at once outside the desktop program: no packs). */
  loaded: boolean;
  /** The last import's or export's refusal ("Pack not imported: …"), until the next one. */
  message: string | null;
  /** Where the last export was written, until the next import or export. */
  exported: string | null;
  /** Asks the host for the installed packs and follows its changes. */
  start: () => Unsubscribe;
  importPack: () => void;
  cancelImport: () => void;
  removePack: (folder: string) => Promise<void>;
  exportPack: (folder: string) => void;
}

/** A stored choice of a pack that is gone falls back to the default profile. */
function keepChoiceValid(packs: readonly UserPack[]): void {
  const { settings, updateSettings } = useAudioSettings.getState();
  if (isUserPackId(settings.activeProfile) && !packs.some((pack) => pack.id === settings.activeProfile)) {
    updateSettings({ activeProfile: DEFAULT_AUDIO_SETTINGS.activeProfile });
  }
}

/** The user's sound packs, kept by the host; only the main interface uses this store. */
export const usePacks = create<PacksStore>()((set, get) => {
  const apply = (list: unknown) => {
    // A pack that did not change keeps its object, so the active one is not loaded again
    // when another pack comes or goes.
    const previous = new Map(get().packs.map((pack) => [pack.id, pack]));
    const packs = parsePacks(list).map((pack) => {
      const old = previous.get(pack.id);
      return old && JSON.stringify(old) === JSON.stringify(pack) ? old : pack;
    });
    set({ packs, broken: parseBrokenPacks(list), loaded: true });
    keepChoiceValid(packs);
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
        if ("imported" in payload || "error" in payload || "cancelled" in payload) set({ importing: null });
        if (typeof payload.error === "string") set({ message: payload.error, exported: null });
        if (typeof payload.exported === "string") set({ exported: payload.exported, message: null });
      });
      const offProgress = api.onPackImportProgress((payload) => {
        if (!isPlainObject(payload) || typeof payload.source !== "string" || typeof payload.percent !== "number") return;
        set({ importing: { source: payload.source, percent: Math.min(100, Math.max(0, Math.round(payload.percent))) } });
      });
      api.listPacks().then(apply, () => apply([]));
      return () => {
        offChanged();
        offProgress();
      };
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
