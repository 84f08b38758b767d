/** The key categories, in the order every list of categories uses. */
export const KEY_CATEGORIES = [
  "alpha",
  "numeric",
  "numpad",
  "enter",
  "backspace",
  "space",
  "modifier",
  "function",
  "escape",
  "arrow",
  "punctuation",
] as const;

export type KeyCategory = (typeof KEY_CATEGORIES)[number];

export const CATEGORY_LABELS: Readonly<Record<KeyCategory, string>> = {
  alpha: "Alphabetic (A–Z)",
  numeric: "Number Row (0–9)",
  numpad: "Numpad (0–9, +-*/)",
  enter: "Enter / Numpad Enter",
  backspace: "Backspace / Delete",
  space: "Spacebar",
  modifier: "Modifiers (Shift, Ctrl, Alt…)",
  function: "Function Keys (F1–F12)",
  escape: "Escape",
  arrow: "Arrow / Navigation Keys",
  punctuation: "Punctuation / Symbols",
};

const range = (prefix: string, from: number, to: number) =>
  Array.from({ length: to - from + 1 }, (_, i) => `${prefix}${from + i}`);

const LETTERS = "ABCDEFGHIJKLMNOPQRSTUVWXYZ".split("").map((c) => `Key${c}`);

// Several keys are placed by role rather than by their block on the keyboard:
// NumpadEnter sounds like Enter, NumLock like the keypad, Tab and CapsLock like
// modifiers, and Home/End/PageUp/PageDown like the arrows.
const CATEGORY_MEMBERS: Record<KeyCategory, readonly string[]> = {
  alpha: LETTERS,
  numeric: range("Digit", 0, 9),
  numpad: [
    ...range("Numpad", 0, 9),
    "NumpadAdd",
    "NumpadSubtract",
    "NumpadMultiply",
    "NumpadDivide",
    "NumpadDecimal",
    "NumLock",
  ],
  enter: ["Enter", "NumpadEnter"],
  backspace: ["Backspace"],
  space: ["Space"],
  modifier: [
    "ShiftLeft",
    "ShiftRight",
    "ControlLeft",
    "ControlRight",
    "AltLeft",
    "AltRight",
    "MetaLeft",
    "MetaRight",
    "ContextMenu",
    "CapsLock",
    "Tab",
  ],
  function: range("F", 1, 12),
  escape: ["Escape"],
  arrow: ["ArrowUp", "ArrowDown", "ArrowLeft", "ArrowRight", "Home", "End", "PageUp", "PageDown"],
  punctuation: [
    "Minus",
    "Equal",
    "BracketLeft",
    "BracketRight",
    "Semicolon",
    "Quote",
    "Backquote",
    "Backslash",
    "Comma",
    "Period",
    "Slash",
  ],
};

export const KEY_CATEGORY_MAP: Readonly<Record<string, KeyCategory>> = Object.freeze(
  Object.fromEntries(
    KEY_CATEGORIES.flatMap((category) => CATEGORY_MEMBERS[category].map((code) => [code, category])),
  ),
);

/** Stereo position of a key, −1 full left to +1 full right, by where it sits on the keyboard. */
export const KEY_PAN_MAP: Readonly<Record<string, number>> = Object.freeze({
  // Number row
  Backquote: -0.9, Digit1: -0.8, Digit2: -0.8, Digit3: -0.7, Digit4: -0.6, Digit5: -0.4,
  Digit6: 0.4, Digit7: 0.6, Digit8: 0.7, Digit9: 0.8, Digit0: 0.8, Minus: 0.9, Equal: 0.9,
  // Top letter row
  KeyQ: -0.8, KeyW: -0.7, KeyE: -0.6, KeyR: -0.5, KeyT: -0.3, KeyY: 0.3, KeyU: 0.5,
  KeyI: 0.6, KeyO: 0.7, KeyP: 0.8, BracketLeft: 0.9, BracketRight: 0.9, Backslash: 0.9,
  // Home row
  KeyA: -0.8, KeyS: -0.7, KeyD: -0.6, KeyF: -0.5, KeyG: -0.3, KeyH: 0.3, KeyJ: 0.5,
  KeyK: 0.6, KeyL: 0.7, Semicolon: 0.8, Quote: 0.9,
  // Bottom letter row
  KeyZ: -0.8, KeyX: -0.7, KeyC: -0.6, KeyV: -0.5, KeyB: -0.3, KeyN: 0.3, KeyM: 0.5,
  Comma: 0.6, Period: 0.7, Slash: 0.8,
  // Modifiers
  ShiftLeft: -0.9, ShiftRight: 0.9, ControlLeft: -0.9, ControlRight: 0.9, AltLeft: -0.9,
  AltRight: 0.9, MetaLeft: -0.9, MetaRight: 0.75, ContextMenu: 0.9,
  // Space and arrows
  Space: 0, ArrowLeft: -0.8, ArrowRight: 0.8, ArrowUp: 0, ArrowDown: 0,
  // Numeric keypad: spread over the whole field rather than parked on the right
  Numpad7: -0.8, Numpad4: -0.6, Numpad1: -0.4, Numpad8: 0, Numpad5: 0, Numpad2: 0,
  Numpad9: 0.8, Numpad6: 0.4, Numpad3: 0.6, Numpad0: 0, NumpadDecimal: 0.2, NumpadAdd: 0.6,
  NumpadSubtract: -0.6, NumpadMultiply: 0.6, NumpadDivide: -0.6, NumpadEnter: 0.4,
});

const hasOwn = (table: object, key: string) => Object.prototype.hasOwnProperty.call(table, key);

/** The category of a key code (exact match), or undefined for keys that make no sound. */
export function getKeyCategory(code: string): KeyCategory | undefined {
  return hasOwn(KEY_CATEGORY_MAP, code) ? KEY_CATEGORY_MAP[code] : undefined;
}

/** The stereo position of a key code; keys without one sit at the centre. */
export function getKeyPan(code: string): number {
  return hasOwn(KEY_PAN_MAP, code) ? KEY_PAN_MAP[code] : 0;
}
