/**
 * One settings record kept as JSON under one storage key. Reading lays what is stored over
 * the defaults (through the store's own `merge`, which uses `overlayStoredRecord`); writing
 * and removing never throw, since a full or missing storage must not stop the program: the
 * record in memory stays current either way.
 */
export interface PersistedRecord<T> {
  /** The stored record merged over the defaults; fresh defaults when nothing is stored;
   *  undefined when the stored text cannot be read, parsed or merged. */
  read(): T | undefined;
  /** Saves the whole record. */
  write(record: T): void;
  /** Drops the stored record. */
  remove(): void;
}

/** The window's local storage, or undefined where there is none or it is refused. */
export function localStorageOrNone(): Storage | undefined {
  try {
    return typeof window === "undefined" ? undefined : window.localStorage;
  } catch {
    return undefined;
  }
}

export function persistedRecord<T>(
  key: string,
  defaults: () => T,
  merge: (stored: unknown) => T | undefined,
  storage: () => Storage | undefined = localStorageOrNone,
): PersistedRecord<T> {
  return {
    read() {
      try {
        const text = storage()?.getItem(key) ?? null;
        if (text === null) return defaults();
        return merge(JSON.parse(text));
      } catch {
        return undefined;
      }
    },
    write(record) {
      try {
        storage()?.setItem(key, JSON.stringify(record));
      } catch {
        /* storage full or unavailable: the record stays current in memory */
      }
    },
    remove() {
      try {
        storage()?.removeItem(key);
      } catch {
        /* the old record will simply be read again next time */
      }
    },
  };
}
