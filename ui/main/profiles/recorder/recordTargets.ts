/**
 * The keys "Record a Pack" asks for, laid out as a keyboard map: letters, digits, Space,
 * Enter, Backspace, Tab, the Shift keys and the other modifiers, and the arrows. Keys heard
 * beyond these are recorded too and listed after the map; keys never recorded play a
 * recorded key of their kind, as with any pack.
 */
export const RECORD_ROWS: readonly (readonly string[])[] = [
  ["Digit1", "Digit2", "Digit3", "Digit4", "Digit5", "Digit6", "Digit7", "Digit8", "Digit9", "Digit0", "Backspace"],
  ["Tab", "KeyQ", "KeyW", "KeyE", "KeyR", "KeyT", "KeyY", "KeyU", "KeyI", "KeyO", "KeyP"],
  ["KeyA", "KeyS", "KeyD", "KeyF", "KeyG", "KeyH", "KeyJ", "KeyK", "KeyL", "Enter"],
  ["ShiftLeft", "KeyZ", "KeyX", "KeyC", "KeyV", "KeyB", "KeyN", "KeyM", "ShiftRight"],
  ["ControlLeft", "AltLeft", "Space", "AltRight", "ControlRight", "ArrowLeft", "ArrowUp", "ArrowDown", "ArrowRight"],
];

export const RECORD_TARGETS: readonly string[] = RECORD_ROWS.flat();

/** The mouse buttons, recordable by clicking in the dialog's click area. */
export const MOUSE_TARGETS = ["MouseLeft", "MouseRight"] as const;

/** The keys of the map not heard yet. */
export function stillToRecord(heard: ReadonlySet<string>): string[] {
  return RECORD_TARGETS.filter((code) => !heard.has(code));
}

/** The mouse button a page button number records (0 primary, 2 secondary). */
export function mouseTarget(button: number): string | undefined {
  return button === 0 ? "MouseLeft" : button === 2 ? "MouseRight" : undefined;
}
