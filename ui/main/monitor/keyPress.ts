/** What the monitor needs of an accepted key press (the routing's record satisfies it). */
export interface KeyPress {
  code: string;
  label: string;
  category?: string | null;
  timestamp: number;
}

export type KeyPressListener = (press: KeyPress) => void;

/** Registers a listener for key presses; returns its removal. */
export type SubscribeKeyPresses = (listener: KeyPressListener) => () => void;
