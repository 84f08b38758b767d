/**
 * How a released key returns to idle: half way at once, the rest 0.08 s later. A smooth
 * fade repaints the key and its blurred glow on every frame, which without a GPU is costly;
 * at this length two steps look the same. The first step is taken with the release itself,
 * when the key's background and transform change anyway, so a release costs two repaints,
 * not three (docs/architecture.md, "Drawing cheaply"). Two steps that start at once need
 * twice the 0.08 s: the second lands half way through.
 */
export function releaseFade(...properties: string[]): string {
  return properties.map((property) => `${property} 0.16s steps(2, start)`).join(", ");
}
