import { getKeyCategory } from "./keyMaps";
import type { PackKeySound, UserPack } from "./userPacks";

/** What one key plays: a whole buffer, or the part from `offset` lasting `duration` seconds. */
export interface KeySlice<B> {
  buffer: B;
  offset: number;
  /** Seconds; undefined plays to the end of the buffer. */
  duration?: number;
}

/** Key code → its sound; null when the key stays silent. */
export type KeySoundChooser<B> = (code: string) => KeySlice<B> | null;

// FNV-1a: the same key always picks the same stand-in, on every start and in every window.
function hash(text: string): number {
  let h = 0x811c9dc5;
  for (let i = 0; i < text.length; i++) {
    h ^= text.charCodeAt(i);
    h = Math.imul(h, 0x01000193) >>> 0;
  }
  return h;
}

/**
 * Builds the per-key choice of a pack from its decoded files (by file name). A defined
 * key plays its own slice or file (nothing when the pack defines it as silent); a key the
 * pack leaves out plays a defined key of its category, picked by the key code, or any
 * defined key when its category has none. Releases (`release`) use the pack's `soundup`
 * file: sliced like the presses in a "single" pack, whole in a "multi" one.
 */
export function packKeySounds<B>(
  pack: UserPack,
  buffers: ReadonlyMap<string, B>,
  release = false,
): KeySoundChooser<B> {
  const sliced = release ? pack.soundup : pack.sound;
  const resolve = (sound: PackKeySound): KeySlice<B> | null => {
    if ("file" in sound) {
      if (release) return null;
      const buffer = buffers.get(sound.file);
      return buffer === undefined ? null : { buffer, offset: 0 };
    }
    const buffer = sliced ? buffers.get(sliced) : undefined;
    if (buffer === undefined || sound.duration <= 0) return null;
    return { buffer, offset: sound.start / 1000, duration: sound.duration / 1000 };
  };

  if (release && pack.kind === "multi") {
    const buffer = pack.soundup ? buffers.get(pack.soundup) : undefined;
    return () => (buffer === undefined ? null : { buffer, offset: 0 });
  }

  const own = new Map<string, KeySlice<B> | null>();
  const playable: string[] = [];
  for (const code of Object.keys(pack.keys).sort()) {
    const sound = pack.keys[code];
    const slice = sound ? resolve(sound) : null;
    // A key whose file did not decode is left to a stand-in, like an undefined one.
    if (sound && !slice) continue;
    own.set(code, slice);
    if (slice) playable.push(code);
  }
  const byCategory = new Map<string, string[]>();
  for (const code of playable) {
    const category = getKeyCategory(code) ?? "";
    byCategory.set(category, [...(byCategory.get(category) ?? []), code]);
  }

  const standIns = new Map<string, KeySlice<B> | null>();
  return (code) => {
    const defined = own.get(code);
    if (defined !== undefined) return defined;
    let chosen = standIns.get(code);
    if (chosen === undefined) {
      const sameCategory = byCategory.get(getKeyCategory(code) ?? "");
      const candidates = sameCategory && sameCategory.length > 0 ? sameCategory : playable;
      chosen = candidates.length > 0 ? own.get(candidates[hash(code) % candidates.length])! : null;
      standIns.set(code, chosen);
    }
    return chosen;
  };
}
