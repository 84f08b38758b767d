import type { KeyCategory } from "../keySounds/keyMaps";
import type { MouseSoundKind } from "../keySounds/mouseSounds";

const SOUND_BASE = "/sounds";

/** An audio facility that can decode a file of the served content by its URL. */
export type UrlDecodingContext = AudioContext & { decodeAudioUrl?: (url: string) => Promise<AudioBuffer> };

/** Maps a profile path onto the served sound library ("/sounds/…"). */
export function resolveSoundUrl(path: string): string {
  if (path.startsWith("http") || path.startsWith("file://")) return path;
  let rest = path;
  if (rest.startsWith(`${SOUND_BASE}/`)) rest = rest.slice(SOUND_BASE.length + 1);
  if (rest.startsWith("sounds/")) rest = rest.slice("sounds/".length);
  return `${SOUND_BASE}/${rest}`;
}

/** Files such as the Om recordings live at the root of the served content. */
export function resolvePublicAssetUrl(name: string): string {
  if (name.startsWith("http") || name.startsWith("file://") || name.startsWith("/")) return name;
  return `/${name}`;
}

export async function fetchAndDecode(ctx: AudioContext, url: string): Promise<AudioBuffer> {
  // A facility that reads served files itself decodes them without the bytes ever
  // passing through the page; it reports a missing file with the same "HTTP 404".
  const decodeUrl = (ctx as UrlDecodingContext).decodeAudioUrl;
  if (typeof decodeUrl === "function") return decodeUrl.call(ctx, url);
  const response = await fetch(url);
  if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}`);
  return ctx.decodeAudioData(await response.arrayBuffer());
}

/** Where the bank decodes: the current context, and how to get one when there is none. */
export interface BankContext {
  current(): AudioContext | null;
  open(): Promise<void>;
}

/**
 * The decoded samples of the active profile, by key category and mouse action, each a
 * list of variations. Every sample asked for is remembered by slot, so a change of
 * context can load them all again.
 */
export class SampleBank {
  buffers = new Map<KeyCategory, AudioBuffer[]>();
  mouseBuffers = new Map<MouseSoundKind, AudioBuffer[]>();
  private readonly loaded = new Map<string, () => Promise<void>>();

  constructor(private readonly context: BankContext) {}

  /** Drops the samples of a context left behind (what was asked for is kept). */
  clear(): void {
    this.buffers = new Map();
    this.mouseBuffers = new Map();
  }

  /** Loads every sample asked for so far again, into the current context. */
  reloadAll(): Promise<unknown> {
    return Promise.allSettled([...this.loaded.values()].map((load) => load()));
  }

  async loadSound(category: KeyCategory, path: string, index = 0): Promise<void> {
    if (!this.context.current()) await this.context.open();
    this.loaded.set(`key ${category} ${index}`, () => this.loadSound(category, path, index));
    const ctx = this.context.current()!;
    try {
      const url = resolveSoundUrl(path);
      console.log(`[SoundEngine] Loading: ${url}`);
      const buffer = await fetchAndDecode(ctx, url);
      if (ctx !== this.context.current()) return; // decoded for a context left meanwhile
      const slots = [...(this.buffers.get(category) ?? [])];
      slots[index] = buffer;
      this.buffers.set(category, slots);
    } catch (error) {
      console.warn(`[SoundEngine] Failed to load sound for ${category}:`, error);
    }
  }

  async loadMouseSound(kind: MouseSoundKind, path: string, index = 0): Promise<void> {
    if (!this.context.current()) await this.context.open();
    this.loaded.set(`mouse ${kind} ${index}`, () => this.loadMouseSound(kind, path, index));
    const ctx = this.context.current()!;
    try {
      const buffer = await fetchAndDecode(ctx, resolveSoundUrl(path));
      if (ctx !== this.context.current()) return; // decoded for a context left meanwhile
      const slots = [...(this.mouseBuffers.get(kind) ?? [])];
      slots[index] = buffer;
      this.mouseBuffers.set(kind, slots);
    } catch (error) {
      console.warn(`[SoundEngine] Failed to load mouse sound for ${kind}:`, error);
    }
  }

  /** Decodes a served file (a pack's, say) into a buffer of the current context. */
  async decodeUrl(url: string): Promise<AudioBuffer> {
    if (!this.context.current()) await this.context.open();
    return fetchAndDecode(this.context.current()!, url);
  }
}
