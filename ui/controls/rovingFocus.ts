/**
 * Where a key moves the focus in a row of items with one Tab stop (a tab list, a radio
 * group): the arrows step and wrap, Home and End jump to the ends. Null for any other key.
 */
export function rovingTarget(key: string, at: number, count: number): number | null {
  if (count === 0) return null;
  switch (key) {
    case "ArrowDown":
    case "ArrowRight":
      return at < 0 ? 0 : (at + 1) % count;
    case "ArrowUp":
    case "ArrowLeft":
      return at < 0 ? count - 1 : (at - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}
