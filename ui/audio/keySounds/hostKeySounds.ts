import type { AudioSettings } from "../settings/audioSettings";
import { KEY_CATEGORY_MAP, getKeyPan, type KeyCategory } from "./keyMaps";
import { MOUSE_SOUNDS, MOUSE_SOUND_KINDS, type MouseSoundKind } from "./mouseSounds";
import { keyTableLine, keyTableVariant } from "../native/protocol";
import type { PackKeySounds, SoundVariants } from "./packKeySounds";
import {
  FALLBACK_CLICK_FREQUENCIES,
  FALLBACK_CLICK_LENGTH,
  FALLBACK_CLICK_PEAK,
  MOUSE_FALLBACK_PEAK,
  PAN_JITTER,
  type SoundEngine,
} from "../engine/SoundEngine";

/** An audio facility whose host can play captured input itself (the desktop's native output). */
interface KeySoundHost extends EventTarget {
  readonly state: AudioContextState;
  setKeySounds(table: string): Promise<boolean>;
  renderTone(type: OscillatorType, frequency: number, peak: number, seconds: number): AudioBuffer;
  bufferId(buffer: AudioBuffer): number;
}

const isKeySoundHost = (ctx: unknown): ctx is KeySoundHost =>
  typeof (ctx as Partial<KeySoundHost> | null)?.setKeySounds === "function";

/** What decides every sound of the table; `B` is the engine's buffer, sent by its host id. */
export interface KeySoundTableInput<B> {
  /** The page node the host's voices feed: the engine's master gain (volume, reverb). */
  bus: number;
  settings: AudioSettings;
  wheelThrottleMs: number;
  /** The chosen pack's choices, null for a built-in profile's category samples. */
  pack: PackKeySounds<B> | null;
  keyBuffers(category: KeyCategory): readonly B[];
  mouseBuffers(kind: MouseSoundKind): readonly B[];
  bufferId(buffer: B): number;
  tone(type: OscillatorType, frequency: number, peak: number, seconds: number): number;
}

/**
 * The "keys" request: for every key the classification knows and every mouse sound, the
 * same choices the engine's play(), playRelease() and playMouse() make (a pack's per-key
 * press and release variants with their slices, stand-ins already resolved, its gain and
 * pitch spread; or the category samples and the fallback clicks), so the host sounds the
 * same. Each distinct variants list is one "sound" line, so the host remembers its last
 * pick where the page's picker does.
 */
export function keySoundTableText<B>(input: KeySoundTableInput<B>): string {
  const { settings, pack } = input;
  const rate = settings.playbackRate * settings.pitch;
  const settingSpread = settings.randomPitch ? settings.randomPitchAmount : 0;
  const packKeys = pack?.soundsKeys ? pack : null;
  const lines = [
    keyTableLine("keys", input.bus, settings.enabled ? "1" : "0", settings.globalCapture !== false ? "1" : "0", input.wheelThrottleMs),
  ];
  const sounds = new Map<unknown, number>();
  /** The id of a sound (defined on first use); 0 for none. */
  const sound = (key: unknown, pick: "any" | "other", variants: () => string[]): number => {
    let id = sounds.get(key);
    if (id === undefined) {
      id = sounds.size + 1;
      sounds.set(key, id);
      lines.push(keyTableLine("sound", id, pick, variants()));
    }
    return id;
  };
  const packSound = (variants: SoundVariants<B> | null): number =>
    variants
      ? sound(variants, "other", () =>
          variants.map((v) => keyTableVariant(input.bufferId(v.buffer), v.offset === 0 && v.duration === undefined ? undefined : v.offset, v.duration)),
        )
      : 0;
  const samples = (key: string, buffers: readonly B[]): number =>
    sound(key, "any", () => buffers.filter(Boolean).map((b) => keyTableVariant(input.bufferId(b))));

  for (const [code, category] of Object.entries(KEY_CATEGORY_MAP)) {
    const keyPan = settings.stereoSpread ? getKeyPan(code) : null;
    const tone = input.tone("square", FALLBACK_CLICK_FREQUENCIES[category], FALLBACK_CLICK_PEAK, FALLBACK_CLICK_LENGTH);
    const press = packKeys ? packSound(packKeys.press(code)) : samples(`category ${category}`, input.keyBuffers(category));
    const release = packKeys ? packSound(packKeys.release(code)) : 0;
    const spread = Math.max(settingSpread, packKeys?.randomPitch ?? 0);
    lines.push(
      keyTableLine("key", code, packKeys?.gain ?? 1, rate, spread, keyPan, PAN_JITTER, press, release, packKeys ? 0 : tone, keyPan),
    );
  }
  for (const kind of MOUSE_SOUND_KINDS) {
    const spec = MOUSE_SOUNDS[kind];
    const tone = input.tone(spec.fallbackType, spec.fallbackFrequency, MOUSE_FALLBACK_PEAK, spec.fallbackLength);
    const mousePan = settings.stereoSpread ? spec.pan : null;
    const own = pack?.mouse(kind) ?? null;
    if (own) {
      const release = packSound(pack!.mouseRelease(kind));
      lines.push(keyTableLine("mouse", kind, pack!.gain, rate, 0, mousePan, 0, packSound(own), release, tone, null));
    } else {
      const press = samples(`mouse ${kind}`, input.mouseBuffers(kind));
      lines.push(keyTableLine("mouse", kind, 1, rate * spec.rate, 0, mousePan, 0, press, 0, tone, null));
    }
  }
  return lines.join("\n");
}

/**
 * Keeps the host's key sound table in step with the engine, so the host can play captured
 * input the instant it arrives, whatever the page is doing. Inside an ordinary browser (or
 * any facility without such a host) it does nothing and the page plays everything.
 */
export class HostKeySounds {
  private engaged = false;
  private queued = false;
  private forced = false;
  private sent = 0;
  // The last table sent and where: a change outside the table (volume, reverb) sends nothing.
  private lastText: string | null = null;
  private lastContext: KeySoundHost | null = null;
  // The rendered tones are held here: a collected buffer would be dropped by the host.
  private tones = new Map<string, AudioBuffer>();
  private toneContext: KeySoundHost | null = null;
  private watched: KeySoundHost | null = null;

  constructor(
    private readonly engine: SoundEngine,
    private readonly wheelThrottleMs: number,
  ) {
    // Back on the host's output after a fallback: the graph and samples are new ids.
    engine.onOutputChange?.(() => this.publish(true));
  }

  /** True while the host plays the input it captures itself (the table is in place and its output runs). */
  get playsInput(): boolean {
    const ctx = this.engine.ctx;
    return this.engaged && isKeySoundHost(ctx) && ctx.state === "running";
  }

  /**
   * Sends the table at the end of the current task, when it differs from the one the host
   * holds (or `again`: the host is asked anew whether it plays); several changes in one
   * task send one table.
   */
  publish(again = false): void {
    if (!isKeySoundHost(this.engine.ctx)) return;
    this.forced ||= again;
    if (this.queued) return;
    this.queued = true;
    queueMicrotask(() => {
      this.queued = false;
      const forced = this.forced;
      this.forced = false;
      void this.send(forced);
    });
  }

  private async send(forced: boolean): Promise<void> {
    const ctx = this.engine.ctx;
    const master = this.engine.gainNode as (AudioNode & { id?: number }) | null;
    if (!isKeySoundHost(ctx) || typeof master?.id !== "number") return;
    this.watch(ctx);
    let text: string;
    try {
      text = keySoundTableText<AudioBuffer>({
        bus: master.id,
        settings: this.engine.settings,
        wheelThrottleMs: this.wheelThrottleMs,
        pack: this.engine.keySounds,
        keyBuffers: (category) => this.engine.buffers.get(category) ?? [],
        mouseBuffers: (kind) => this.engine.mouseBuffers.get(kind) ?? [],
        bufferId: (buffer) => ctx.bufferId(buffer),
        tone: (type, frequency, peak, seconds) => this.tone(ctx, type, frequency, peak, seconds),
      });
    } catch (error) {
      // A setting outside what the table can say: the page plays everything meanwhile.
      console.warn("[HostKeySounds] No key sound table:", error);
      this.engaged = false;
      ++this.sent;
      this.lastText = null;
      return;
    }
    if (!forced && text === this.lastText && ctx === this.lastContext) return;
    this.lastText = text;
    this.lastContext = ctx;
    const attempt = ++this.sent;
    const engaged = await ctx.setKeySounds(text);
    if (attempt === this.sent) this.engaged = engaged;
  }

  /** Each fallback recipe is rendered once per context. */
  private tone(ctx: KeySoundHost, type: OscillatorType, frequency: number, peak: number, seconds: number): number {
    if (this.toneContext !== ctx) {
      this.tones.clear();
      this.toneContext = ctx;
    }
    const recipe = `${type} ${frequency} ${peak} ${seconds}`;
    let tone = this.tones.get(recipe);
    if (!tone) {
      tone = ctx.renderTone(type, frequency, peak, seconds);
      this.tones.set(recipe, tone);
    }
    return ctx.bufferId(tone);
  }

  /** The host weighs its output's state again on resume; the page asks again to learn the answer. */
  private watch(ctx: KeySoundHost): void {
    if (this.watched === ctx) return;
    this.watched = ctx;
    ctx.addEventListener("statechange", () => {
      if (ctx.state === "running") this.publish(true);
    });
  }
}
