import type { AudioSettings } from "./audioSettings";
import { KEY_CATEGORY_MAP, getKeyPan, type KeyCategory } from "./keyMaps";
import { MOUSE_SOUNDS, MOUSE_SOUND_KINDS, type MouseSoundKind } from "./mouseSounds";
import {
  FALLBACK_CLICK_FREQUENCIES,
  FALLBACK_CLICK_LENGTH,
  FALLBACK_CLICK_PEAK,
  MOUSE_FALLBACK_PEAK,
  PAN_JITTER,
  type SoundEngine,
} from "./SoundEngine";

/** An audio facility whose host can play captured input itself (the desktop's native output). */
interface KeySoundHost extends EventTarget {
  readonly state: AudioContextState;
  setKeySounds(table: string): Promise<boolean>;
  renderTone(type: OscillatorType, frequency: number, peak: number, seconds: number): AudioBuffer;
  bufferId(buffer: AudioBuffer): number;
}

const isKeySoundHost = (ctx: unknown): ctx is KeySoundHost =>
  typeof (ctx as Partial<KeySoundHost> | null)?.setKeySounds === "function";

/** What decides every sound of the table, with buffers and tones already as host ids. */
export interface KeySoundTableInput {
  /** The page node the host's voices feed: the engine's master gain (volume, reverb). */
  bus: number;
  settings: AudioSettings;
  /**
   * False while a sound pack is chosen: its per-key slices and release sounds are played by
   * the page, so the host leaves captured input to it.
   */
  hostPlays: boolean;
  wheelThrottleMs: number;
  keyBuffers(category: KeyCategory): number[];
  mouseBuffers(kind: MouseSoundKind): number[];
  tone(type: OscillatorType, frequency: number, peak: number, seconds: number): number;
}

const n = (value: number) => String(value);
const pan = (value: number | null) => (value === null ? "-" : n(value));

/**
 * The "keys" request: for every key the classification knows and every mouse sound, the
 * same choices the engine's play() and playMouse() make, so the host sounds the same.
 */
export function keySoundTableText(input: KeySoundTableInput): string {
  const { settings } = input;
  const rate = settings.playbackRate * settings.pitch;
  const spread = settings.randomPitch ? settings.randomPitchAmount : 0;
  const lines = [
    `keys ${input.bus} ${settings.enabled ? 1 : 0} ${input.hostPlays && settings.globalCapture !== false ? 1 : 0} ${n(input.wheelThrottleMs)}`,
  ];
  for (const [code, category] of Object.entries(KEY_CATEGORY_MAP)) {
    const keyPan = settings.stereoSpread ? getKeyPan(code) : null;
    const tone = input.tone("square", FALLBACK_CLICK_FREQUENCIES[category], FALLBACK_CLICK_PEAK, FALLBACK_CLICK_LENGTH);
    const buffers = input.keyBuffers(category).join(" ");
    lines.push(`key ${code} 1 ${n(rate)} ${n(spread)} ${pan(keyPan)} ${n(PAN_JITTER)} ${tone} ${pan(keyPan)} ${buffers}`.trimEnd());
  }
  for (const kind of MOUSE_SOUND_KINDS) {
    const spec = MOUSE_SOUNDS[kind];
    const tone = input.tone(spec.fallbackType, spec.fallbackFrequency, MOUSE_FALLBACK_PEAK, spec.fallbackLength);
    const buffers = input.mouseBuffers(kind).join(" ");
    const mousePan = settings.stereoSpread ? spec.pan : null;
    lines.push(`mouse ${kind} 1 ${n(rate * spec.rate)} 0 ${pan(mousePan)} 0 ${tone} - ${buffers}`.trimEnd());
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
  private sent = 0;
  // The rendered tones are held here: a collected buffer would be dropped by the host.
  private tones = new Map<string, AudioBuffer>();
  private toneContext: KeySoundHost | null = null;
  private watched: KeySoundHost | null = null;

  constructor(
    private readonly engine: SoundEngine,
    private readonly wheelThrottleMs: number,
  ) {
    // Back on the host's output after a fallback: the graph and samples are new ids.
    engine.onOutputChange?.(() => this.publish());
  }

  /** True while the host plays the input it captures itself (the table is in place and its output runs). */
  get playsInput(): boolean {
    const ctx = this.engine.ctx;
    return this.engaged && isKeySoundHost(ctx) && ctx.state === "running";
  }

  /** Sends the table at the end of the current task; several changes in one task send one table. */
  publish(): void {
    if (this.queued || !isKeySoundHost(this.engine.ctx)) return;
    this.queued = true;
    queueMicrotask(() => {
      this.queued = false;
      void this.send();
    });
  }

  private async send(): Promise<void> {
    const ctx = this.engine.ctx;
    const master = this.engine.gainNode as (AudioNode & { id?: number }) | null;
    if (!isKeySoundHost(ctx) || typeof master?.id !== "number") return;
    this.watch(ctx);
    const ids = (slots: AudioBuffer[] | undefined) => (slots ?? []).filter(Boolean).map((b) => ctx.bufferId(b));
    const text = keySoundTableText({
      bus: master.id,
      settings: this.engine.settings,
      hostPlays: this.engine.keySounds === null,
      wheelThrottleMs: this.wheelThrottleMs,
      keyBuffers: (category) => ids(this.engine.buffers.get(category)),
      mouseBuffers: (kind) => ids(this.engine.mouseBuffers.get(kind)),
      tone: (type, frequency, peak, seconds) => this.tone(ctx, type, frequency, peak, seconds),
    });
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
      if (ctx.state === "running") this.publish();
    });
  }
}
