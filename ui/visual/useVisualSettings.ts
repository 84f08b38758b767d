import { create, type StoreApi, type UseBoundStore } from "zustand";
import { getDesktopAPI, type DesktopAPI } from "../shell/desktopAPI";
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

function defaultStorage(): Storage | undefined {
  try {
    return window.localStorage;
  } catch {
    return undefined;
  }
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
  const storage = deps.storage ?? defaultStorage;
  const desktopAPI = deps.desktopAPI ?? getDesktopAPI;
  const eventTarget = "eventTarget" in deps ? deps.eventTarget : typeof window === "undefined" ? undefined : window;

  /** The stored record, or undefined when reading or parsing fails. */
  function readStored(): VisualSettings | undefined {
    try {
      const text = storage()?.getItem(VISUAL_STORAGE_KEY) ?? null;
      if (text === null) return freshDefaults();
      return mergeStoredVisual(JSON.parse(text));
    } catch {
      return undefined;
    }
  }

  function write(record: VisualSettings): void {
    try {
      storage()?.setItem(VISUAL_STORAGE_KEY, JSON.stringify(record));
    } catch {
      /* storage full or unavailable: the in-memory record still applies */
    }
  }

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
      write(record);
      announce();
    };

    return {
      visual: freshDefaults(),
      loaded: false,
      updateVisual: (changes) => commit({ ...get().visual, ...changes }),
      applyTheme: (themeId) => commit(withTheme(get().visual, themeId)),
      resetVisual: () => {
        set({ visual: freshDefaults() });
        try {
          storage()?.removeItem(VISUAL_STORAGE_KEY);
        } catch {
          /* the stale record is read again next time; nothing to do now */
        }
        announce();
      },
      reload: () => {
        const record = readStored();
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
