/** Fixed colours of the monitor's texts; themes colour the visualizer's keys, not these. */

export const LAST_KEY_COLORS: Readonly<Record<string, string>> = {
  alpha: "#00f5ff",
  numeric: "#ff00aa",
  // "#bf00ff" lightened to the nearest shade that reads at 4.5:1 on the monitor's boxes.
  numpad: "#c721ff",
  enter: "#00ff88",
  backspace: "#ff0044",
  space: "#ffe600",
  modifier: "#ff00aa",
  function: "#c721ff",
  escape: "#00ff88",
  arrow: "#00f5ff",
  punctuation: "#00ff88",
};

export const LOG_COLORS: Readonly<Record<string, string>> = {
  ...LAST_KEY_COLORS,
  escape: "#ff6b35",
};

const LAST_KEY_UNCATEGORISED = "#00f5ff";
const LOG_UNCATEGORISED = "#8379af";

export function lastKeyColor(category: string | undefined | null): string {
  return (category && LAST_KEY_COLORS[category]) || LAST_KEY_UNCATEGORISED;
}

export function logColor(category: string | undefined | null): string {
  return (category && LOG_COLORS[category]) || LOG_UNCATEGORISED;
}
