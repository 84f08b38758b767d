/**
 * How a released key returns to idle: half way at once, the rest 0.08 s later. A smooth
 * fade repaints the key and its blurred glow on every frame, which without a GPU is costly;
 * at this length two steps look the same. The first step is taken with the release itself,
 * when the key's background and transform change anyway, so a release costs two repaints,
 * not three (typing 10 keys/s held 100 ms, in the background: 49.5 / 49.9 % of a core with
 * the half step 40 ms later, 47.5 / 48.2 % with it at once).
 */
export function releaseFade(...properties: string[]): string {
  return properties.map((property) => `${property} 0.16s steps(2, start)`).join(", ");
}
