export const MAX_LOG_ROWS = 100;

/** Newly arrived entries (newest first) go in front of the shown ones; the oldest fall off. */
export function mergeLog<T>(pending: readonly T[], shown: readonly T[], max = MAX_LOG_ROWS): T[] {
  return pending.concat(shown).slice(0, max);
}

/** Rows fade with age down to a floor, reached from the 24th row on. */
export function logRowOpacity(index: number): number {
  return Math.max(0.3, 1 - 0.03 * index);
}
