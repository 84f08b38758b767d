/**
 * How a released key returns to idle: over 0.08 s, in two steps. A smooth fade repaints
 * the key and its blurred glow on every frame, which without a GPU is costly (typing
 * 10 keys/s in the background: 32 % of a core smooth, 28 % in two steps); at this length
 * two steps look the same and repaint twice.
 */
export function releaseFade(...properties: string[]): string {
  return properties.map((property) => `${property} 0.08s steps(2, end)`).join(", ");
}
