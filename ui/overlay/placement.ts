/** Nominal size of the floating keyboard used for placement. */
export const MINI_KEYBOARD_WIDTH = 139;
export const MINI_KEYBOARD_HEIGHT = 60;
/** Space kept between the keyboard and the pointer, and between it and the window's edges. */
export const POINTER_GAP = 24;
export const EDGE_GAP = 20;

/** Where the pointer is before the first move: far off screen, so the keyboard rests at the corner. */
export const POINTER_UNKNOWN = Object.freeze({ x: -9999, y: -9999 });

const limit = (value: number, low: number, high: number) => Math.max(low, Math.min(value, high));

/**
 * Top-left corner of the floating keyboard for a pointer at (px, py) in a window
 * of the given inner size. It sits below and to the right of the pointer, flips
 * to the other side where that would cross the edge margin, and is then kept
 * inside the margins; in a window too small for that, the top-left margin wins.
 */
export function placeMiniKeyboard(px: number, py: number, width: number, height: number): { left: number; top: number } {
  const preferredLeft =
    px + POINTER_GAP + MINI_KEYBOARD_WIDTH > width - EDGE_GAP ? px - MINI_KEYBOARD_WIDTH - POINTER_GAP : px + POINTER_GAP;
  const preferredTop =
    py + POINTER_GAP + MINI_KEYBOARD_HEIGHT > height - EDGE_GAP ? py - MINI_KEYBOARD_HEIGHT - POINTER_GAP : py + POINTER_GAP;
  return {
    left: limit(preferredLeft, EDGE_GAP, width - MINI_KEYBOARD_WIDTH - EDGE_GAP),
    top: limit(preferredTop, EDGE_GAP, height - MINI_KEYBOARD_HEIGHT - EDGE_GAP),
  };
}
