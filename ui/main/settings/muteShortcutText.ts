/** The host's spelling of a shortcut ("Ctrl+Alt+KeyM") made readable ("Ctrl + Alt + M"). */
export function shortcutLabel(shortcut: string): string {
  if (!shortcut) return "None";
  return shortcut
    .split("+")
    .map((part) => part.replace(/^(Key|Digit)(?=.)/, "").replace(/^Numpad(?=.)/, "Num "))
    .join(" + ");
}

// The key values of the modifier keys themselves (either side).
const MODIFIER_KEYS = new Set(["Control", "Alt", "AltGraph", "Shift", "Meta", "Super", "Hyper", "OS"]);

/**
 * A key press as a shortcut in the host's spelling, "" while only modifiers are held, or
 * null when the press cannot be one (no Ctrl, Alt or Super: it would swallow typing).
 */
export function shortcutFromKey(
  event: Pick<KeyboardEvent, "key" | "code" | "ctrlKey" | "altKey" | "shiftKey" | "metaKey">,
): string | null {
  if (MODIFIER_KEYS.has(event.key)) return "";
  if (!event.ctrlKey && !event.altKey && !event.metaKey) return null;
  const parts: string[] = [];
  if (event.ctrlKey) parts.push("Ctrl");
  if (event.altKey) parts.push("Alt");
  if (event.shiftKey) parts.push("Shift");
  if (event.metaKey) parts.push("Super");
  parts.push(event.code);
  return parts.join("+");
}
