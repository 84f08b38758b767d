import { getKeyCategory } from "./keyMaps";
import type { MouseSoundKind } from "./mouseSounds";
import type { PackKey, PackSound, UserPack } from "../packs/userPacks";

/** What one variant plays: a whole buffer, or the part from `offset` lasting `duration` seconds. */
export interface KeySlice<B> {
  buffer: B;
  offset: number;
  /** Seconds; undefined plays to the end of the buffer. */
  duration?: number;
}

/** A sound's variants, one picked per press (see createVariantPicker); never empty. */
export type SoundVariants<B> = readonly KeySlice<B>[];

/**
 * A pack's choices, ready to play: for any key code its press and release, for a mouse
 * sound the pack's own, each as its variants or null for silence. The same key code always
 * gets the same (identical) variants list, so a picker can remember its last pick per sound.
 */
export interface PackKeySounds<B> {
  press(code: string): SoundVariants<B> | null;
  release(code: string): SoundVariants<B> | null;
  /** null: the pack has no such sound and the default profile's plays. */
  mouse(kind: MouseSoundKind): SoundVariants<B> | null;
  /** A button's own release; null: it goes up silently. */
  mouseRelease(kind: MouseSoundKind): SoundVariants<B> | null;
  /** False for a pack of mouse sounds only: the keys keep the default profile's samples. */
  readonly soundsKeys: boolean;
  /** The pack's gain on top of the volume setting. */
  readonly gain: number;
  /** The pack's own spread of the playback rate (fraction), 0 for none. */
  readonly randomPitch: number;
}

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
 * Builds the choices of a pack from its decoded files (by file name). A key the pack
 * defines plays its own press (silence when it defines it so); any other key plays the
 * pack's default press, or when there is none a defined key of its category, picked by
 * the key code (any defined key when its category has none). A release plays the key's
 * own release, else the stand-in's, else the pack's default release, else nothing. A
 * variant whose file did not decode is left out; a key left with none goes to a stand-in.
 */
export function packKeySounds<B>(pack: UserPack, buffers: ReadonlyMap<string, B>): PackKeySounds<B> {
  const cache = new Map<PackSound, SoundVariants<B> | null>();
  const resolve = (sound: PackSound): SoundVariants<B> | null => {
    let variants = cache.get(sound);
    if (variants === undefined) {
      const slices: KeySlice<B>[] = [];
      for (const clip of sound) {
        const buffer = buffers.get(clip.file);
        if (buffer === undefined) continue;
        slices.push(
          clip.duration === undefined
            ? { buffer, offset: 0 }
            : { buffer, offset: (clip.start ?? 0) / 1000, duration: clip.duration / 1000 },
        );
      }
      variants = slices.length > 0 ? slices : null;
      cache.set(sound, variants);
    }
    return variants;
  };

  // Keys whose own press plays (or is silent on purpose), and the playable ones by category.
  const ownPress = new Map<string, SoundVariants<B> | null>();
  const byCategory = new Map<string, string[]>();
  const playable: string[] = [];
  for (const code of Object.keys(pack.keys).sort()) {
    const press = pack.keys[code].press;
    if (press === undefined) continue;
    const variants = resolve(press);
    if (press.length > 0 && !variants) continue; // nothing decoded: a stand-in takes over
    ownPress.set(code, variants);
    if (!variants) continue;
    playable.push(code);
    const category = getKeyCategory(code) ?? "";
    byCategory.set(category, [...(byCategory.get(category) ?? []), code]);
  }

  const defaultPress = resolve(pack.press);
  const defaultRelease = resolve(pack.release);
  const standIns = new Map<string, string | null>();
  const standIn = (code: string): string | null => {
    let chosen = standIns.get(code);
    if (chosen === undefined) {
      const sameCategory = byCategory.get(getKeyCategory(code) ?? "");
      const candidates = sameCategory && sameCategory.length > 0 ? sameCategory : playable;
      chosen = candidates.length > 0 ? candidates[hash(code) % candidates.length] : null;
      standIns.set(code, chosen);
    }
    return chosen;
  };
  /** The key whose definition answers for `code`: its own, or a stand-in (none with a default press). */
  const definedBy = (code: string): PackKey | undefined => {
    if (ownPress.has(code) || defaultPress) return pack.keys[code];
    const other = standIn(code);
    return other === null ? undefined : pack.keys[other];
  };

  return {
    press: (code) => {
      const own = ownPress.get(code);
      if (own !== undefined) return own;
      if (defaultPress) return defaultPress;
      const other = standIn(code);
      return other === null ? null : ownPress.get(other)!;
    },
    release: (code) => {
      const own = pack.keys[code]?.release;
      if (own !== undefined) return resolve(own);
      const release = definedBy(code)?.release;
      return release !== undefined ? resolve(release) : defaultRelease;
    },
    mouse: (kind) => {
      const sound = pack.mouse[kind];
      return sound ? resolve(sound) : null;
    },
    mouseRelease: (kind) => {
      const sound = pack.mouseRelease[kind];
      return sound ? resolve(sound) : null;
    },
    soundsKeys: playable.length > 0 || defaultPress !== null || Object.keys(pack.keys).length > 0,
    gain: pack.gain,
    randomPitch: pack.randomPitch,
  };
}

/**
 * Picks one variant per press, at random, never the same one twice in a row when a sound
 * has several. It remembers the last pick per variants list.
 */
export function createVariantPicker(random: () => number = () => Math.random()) {
  const last = new WeakMap<object, number>();
  return <B>(variants: SoundVariants<B>): KeySlice<B> => {
    if (variants.length === 1) return variants[0];
    const previous = last.get(variants);
    // One of the others, each equally likely: draw among n-1 and step over the previous one.
    let index = Math.floor(random() * (previous === undefined ? variants.length : variants.length - 1));
    if (previous !== undefined && index >= previous) index += 1;
    index = Math.min(index, variants.length - 1);
    last.set(variants, index);
    return variants[index];
  };
}
