export const MAX_LOG_ROWS = 100;

/** Newly arrived entries (newest first) go in front of the shown ones; the oldest fall off. */
export function mergeLog<T>(pending: readonly T[], shown: readonly T[], max = MAX_LOG_ROWS): T[] {
  return pending.concat(shown).slice(0, max);
}

/** Rows fade with age down to a floor, reached from the 24th row on. */
export function logRowOpacity(index: number): number {
  return Math.max(0.3, 1 - 0.03 * index);
}

/** The first row drawn at the floor opacity: every older row shares its fade class. */
export const LOG_FADE_FLOOR_ROW = 24;

/** The fade class of row `index` (0 = newest); the stylesheet gives each its opacity. */
export const logFadeClass = (index: number) => `log-age-${Math.min(index, LOG_FADE_FLOOR_ROW)}`;

/** Every row is this tall, and rows are 1px apart: row i starts at i × pitch. */
export const LOG_ROW_HEIGHT_PX = 24;
export const LOG_ROW_PITCH_PX = LOG_ROW_HEIGHT_PX + 1;

/** Rows drawn beyond each edge of the viewport, so a short scroll shows no gap. */
const OVERSCAN_ROWS = 4;

/**
 * The rows [first, end) that a viewport scrolled to `scrollTop` and `height` px tall can
 * show, out of `count`; with no height known yet (not laid out), every row.
 */
export function visibleRowRange(scrollTop: number, height: number, count: number): { first: number; end: number } {
  if (height <= 0) return { first: 0, end: count };
  const first = Math.max(0, Math.floor(scrollTop / LOG_ROW_PITCH_PX) - OVERSCAN_ROWS);
  const end = Math.min(count, Math.ceil((scrollTop + height) / LOG_ROW_PITCH_PX) + OVERSCAN_ROWS);
  return { first, end: Math.max(first, end) };
}
