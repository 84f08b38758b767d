import { create, type StoreApi, type UseBoundStore } from "zustand";
import { getDesktopAPI, type DesktopAPI } from "../shell/desktopAPI";
import { localStorageOrNone, persistedRecord } from "../storage/persistedRecord";
import { withTheme } from "./themes";
import { DEFAULT_VISUAL_SETTINGS, mergeStoredVisual, type VisualSettings } from "./visualSettings";

export const VISUAL_STORAGE_KEY = "brimtone-visual";

export interface VisualSettingsState {
  visual: VisualSettings;
  /** True once the first read of storage has been attempted. */
  loaded: boolean;
  updateVisual(changes: Partial<VisualSettings>): void;
  applyTheme(themeId: string): void;
  resetVisual(): void;
  /** Replaces the record with what is stored now (used by the cross-window sync). */
  reload(): void;
}

export interface VisualStoreDeps {
  storage?: () => Storage | undefined;
  desktopAPI?: () => DesktopAPI | undefined;
  /** Where storage change notifications arrive; none disables that path. */
  eventTarget?: Pick<Window, "addEventListener"> | undefined;
}

function freshDefaults(): VisualSettings {
  return { ...DEFAULT_VISUAL_SETTINGS };
}

/**
 * One store per window. Both windows share the stored record; each re-reads it
 * whenever the other writes (storage notification) and on every
 * "visual-settings-changed" broadcast, so the last write wins everywhere.
 */
export function createVisualSettingsStore(deps: VisualStoreDeps = {}): UseBoundStore<StoreApi<VisualSettingsState>> {
  const stored = persistedRecord(VISUAL_STORAGE_KEY, freshDefaults, mergeStoredVisual, deps.storage ?? localStorageOrNone);
  const desktopAPI = deps.desktopAPI ?? getDesktopAPI;
  const eventTarget = "eventTarget" in deps ? deps.eventTarget : typeof window === "undefined" ? undefined : window;

  function announce(): void {
    try {
      desktopAPI()?.notifyVisualSettingsChanged?.();
    } catch {
      /* no host: the storage notification alone keeps the windows in step */
    }
  }

  const store = create<VisualSettingsState>()((set, get) => {
    const commit = (record: VisualSettings) => {
      set({ visual: record });
      stored.write(record);
      announce();
    };

    return {
      visual: freshDefaults(),
      loaded: false,
      updateVisual: (changes) => commit({ ...get().visual, ...changes }),
      applyTheme: (themeId) => commit(withTheme(get().visual, themeId)),
      resetVisual: () => {
        set({ visual: freshDefaults() });
        stored.remove();
        announce();
      },
      reload: () => {
        const record = stored.read();
        if (!record) return;
        // Every write arrives here twice (storage event and broadcast); keeping
        // the old object when nothing changed spares every key a redraw.
        if (JSON.stringify(record) === JSON.stringify(get().visual)) return;
        set({ visual: record });
      },
    };
  });

  store.getState().reload();
  store.setState({ loaded: true });

  eventTarget?.addEventListener("storage", (event) => {
    const key = (event as StorageEvent).key;
    // A null key means the other window cleared all of storage.
    if (key === VISUAL_STORAGE_KEY || key === null) store.getState().reload();
  });
  try {
    desktopAPI()?.onVisualSettingsChanged?.(() => store.getState().reload());
  } catch {
    /* no host events: storage notifications still arrive */
  }

  return store;
}

/** The page's visual settings store. */
export const useVisualSettings = createVisualSettingsStore();
