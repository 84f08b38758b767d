/** A key of the floating mini keyboard: its code and its width in key units. */
export interface MiniKeyDef {
  code: string;
  w: number;
}

const units = (codes: string[]): MiniKeyDef[] => codes.map((code) => ({ code, w: 1 }));

/**
 * Five left-aligned rows of the main block; no function row, navigation block
 * or keypad, so the keyboard stays small enough to sit beside the pointer.
 */
export const MINI_LAYOUT: readonly (readonly MiniKeyDef[])[] = [
  [
    ...units(["Backquote", "Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9", "Digit0", "Minus", "Equal"]),
    { code: "Backspace", w: 1.5 },
  ],
  [
    { code: "Tab", w: 1.25 },
    ...units(["KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU", "KeyI", "KeyO", "KeyP", "BracketLeft", "BracketRight"]),
    { code: "Backslash", w: 1.25 },
  ],
  [
    { code: "CapsLock", w: 1.5 },
    ...units(["KeyA", "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL", "Semicolon", "Quote"]),
    { code: "Enter", w: 1.75 },
  ],
  [
    { code: "ShiftLeft", w: 2 },
    ...units(["KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN", "KeyM", "Comma", "Period", "Slash"]),
    { code: "ShiftRight", w: 2 },
  ],
  [
    { code: "ControlLeft", w: 1.25 },
    ...units(["MetaLeft", "AltLeft"]),
    { code: "Space", w: 5.5 },
    ...units(["AltRight", "MetaRight", "ContextMenu"]),
    { code: "ControlRight", w: 1.25 },
  ],
];
