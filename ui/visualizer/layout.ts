/** The 104-key layout drawn by the monitor's keyboard visualizer. */

export interface KeyDef {
  code: string;
  label: string;
  /** Width in key units (1 when absent). */
  w?: number;
  /** Extra space before the key, in key units. */
  gap?: number;
}

export type KeyRow = readonly KeyDef[];

/** One key unit at key size 1, and the fixed spacing between keys and rows. */
export const KEY_UNIT_PX = 34;
export const KEY_SPACING_PX = 2;

const keys = (codes: string, labels: string, prefix = ""): KeyDef[] => {
  const labelList = [...labels];
  return codes.split(" ").map((code, i) => ({ code: prefix + code, label: labelList[i] }));
};

export const FUNCTION_ROW: KeyRow = [
  { code: "Escape", label: "ESC" },
  { code: "F1", label: "F1", gap: 1 },
  { code: "F2", label: "F2" },
  { code: "F3", label: "F3" },
  { code: "F4", label: "F4" },
  { code: "F5", label: "F5", gap: 0.5 },
  { code: "F6", label: "F6" },
  { code: "F7", label: "F7" },
  { code: "F8", label: "F8" },
  { code: "F9", label: "F9", gap: 0.5 },
  { code: "F10", label: "F10" },
  { code: "F11", label: "F11" },
  { code: "F12", label: "F12" },
  { code: "PrintScreen", label: "PRT", gap: 0.3 },
  { code: "ScrollLock", label: "SCR" },
  { code: "Pause", label: "PAU" },
];

export const MAIN_BLOCK: readonly KeyRow[] = [
  [
    { code: "Backquote", label: "`" },
    ...keys("1 2 3 4 5 6 7 8 9 0", "1234567890", "Digit"),
    { code: "Minus", label: "-" },
    { code: "Equal", label: "=" },
    { code: "Backspace", label: "⌫", w: 2 },
  ],
  [
    { code: "Tab", label: "TAB", w: 1.5 },
    ...keys("Q W E R T Y U I O P", "QWERTYUIOP", "Key"),
    { code: "BracketLeft", label: "[" },
    { code: "BracketRight", label: "]" },
    { code: "Backslash", label: "\\", w: 1.5 },
  ],
  [
    { code: "CapsLock", label: "CAPS", w: 1.75 },
    ...keys("A S D F G H J K L", "ASDFGHJKL", "Key"),
    { code: "Semicolon", label: ";" },
    { code: "Quote", label: "'" },
    { code: "Enter", label: "ENTER", w: 2.25 },
  ],
  [
    { code: "ShiftLeft", label: "SHIFT", w: 2.25 },
    ...keys("Z X C V B N M", "ZXCVBNM", "Key"),
    { code: "Comma", label: "," },
    { code: "Period", label: "." },
    { code: "Slash", label: "/" },
    { code: "ShiftRight", label: "SHIFT", w: 2.75 },
  ],
  [
    { code: "ControlLeft", label: "CTRL", w: 1.25 },
    { code: "MetaLeft", label: "⊞", w: 1.25 },
    { code: "AltLeft", label: "ALT", w: 1.25 },
    { code: "Space", label: "", w: 6.25 },
    { code: "AltRight", label: "ALT", w: 1.25 },
    { code: "MetaRight", label: "⊞", w: 1.25 },
    { code: "ControlRight", label: "CTRL", w: 1.25 },
    { code: "ContextMenu", label: "MENU", w: 1.25 },
  ],
];

export const NAVIGATION_BLOCK: readonly KeyRow[] = [
  [
    { code: "Insert", label: "INS" },
    { code: "Home", label: "HOME" },
    { code: "PageUp", label: "PGUP" },
  ],
  [
    { code: "Delete", label: "DEL" },
    { code: "End", label: "END" },
    { code: "PageDown", label: "PGDN" },
  ],
];

/** The arrow cluster: Up alone, centred above Left, Down, Right. */
export const ARROW_CLUSTER: readonly KeyRow[] = [
  [{ code: "ArrowUp", label: "▲" }],
  [
    { code: "ArrowLeft", label: "◀" },
    { code: "ArrowDown", label: "▼" },
    { code: "ArrowRight", label: "▶" },
  ],
];

export const NUMPAD_BLOCK: readonly KeyRow[] = [
  [
    { code: "NumLock", label: "NUM" },
    { code: "NumpadDivide", label: "/" },
    { code: "NumpadMultiply", label: "*" },
    { code: "NumpadSubtract", label: "-" },
  ],
  [
    { code: "Numpad7", label: "7" },
    { code: "Numpad8", label: "8" },
    { code: "Numpad9", label: "9" },
    { code: "NumpadAdd", label: "+" },
  ],
  [
    { code: "Numpad4", label: "4" },
    { code: "Numpad5", label: "5" },
    { code: "Numpad6", label: "6" },
    { code: "NumpadEnter", label: "ENT" },
  ],
  [
    { code: "Numpad1", label: "1" },
    { code: "Numpad2", label: "2" },
    { code: "Numpad3", label: "3" },
    { code: "NumpadDecimal", label: "." },
  ],
  [{ code: "Numpad0", label: "0", w: 2 }],
];

/** Every key of the layout, in drawing order. */
export const ALL_KEYS: readonly KeyDef[] = [
  ...FUNCTION_ROW,
  ...MAIN_BLOCK.flat(),
  ...NAVIGATION_BLOCK.flat(),
  ...ARROW_CLUSTER.flat(),
  ...NUMPAD_BLOCK.flat(),
];
