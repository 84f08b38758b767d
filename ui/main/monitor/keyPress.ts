/** What the monitor needs of an accepted key press (the routing's record satisfies it). */
export interface KeyPress {
  code: string;
  label: string;
  category?: string | null;
  timestamp: number;
}

export type KeyPressListener = (press: KeyPress) => void;

/** Every accepted key press, handed over as it is accepted (the routing's feed satisfies it). */
export interface KeyPresses {
  /** Registers a listener; returns its removal. */
  subscribe(listener: KeyPressListener): () => void;
  /** The latest press before the listener came, if any. */
  latest(): KeyPress | null;
}
