const two = (n: number) => String(n).padStart(2, "0");

/** Whole seconds as HH:MM:SS; hours keep growing past two digits. */
export function formatElapsed(totalSeconds: number): string {
  const s = Math.max(0, Math.floor(totalSeconds));
  return `${two(Math.floor(s / 3600))}:${two(Math.floor((s % 3600) / 60))}:${two(s % 60)}`;
}

/** Local wall-clock time of a millisecond timestamp on a 24-hour clock. */
export function formatClock(timestamp: number): string {
  const d = new Date(timestamp);
  return `${two(d.getHours())}:${two(d.getMinutes())}:${two(d.getSeconds())}`;
}
