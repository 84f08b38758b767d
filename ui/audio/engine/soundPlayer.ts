import type { AudioSettings } from "../settings/audioSettings";
import { getKeyPan, type KeyCategory } from "../keySounds/keyMaps";
import { MOUSE_SOUNDS, type MouseSoundKind } from "../keySounds/mouseSounds";
import { createVariantPicker, type PackKeySounds, type SoundVariants } from "../keySounds/packKeySounds";
import { SLICE_FADE_SECONDS } from "../native/protocol";
import type { OutputKeeper } from "./outputKeeper";
import type { SampleBank } from "./sampleBank";

/** Fallback click pitch per category; anything else clicks at 800 Hz. */
export const FALLBACK_CLICK_FREQUENCIES: Readonly<Record<KeyCategory, number>> = {
  alpha: 800,
  numeric: 1000,
  numpad: 900,
  enter: 400,
  backspace: 600,
  space: 300,
  modifier: 700,
  function: 1200,
  escape: 500,
  arrow: 850,
  punctuation: 950,
};
export const FALLBACK_CLICK_LENGTH = 0.03;
/** Starting level of the fallback clicks, keys and mouse. */
export const FALLBACK_CLICK_PEAK = 0.15;
export const MOUSE_FALLBACK_PEAK = 0.1;

/** Spread of the random pan offset around a key's position. */
export const PAN_JITTER = 0.12;

/** The mute switch's cue: two short sine notes, falling when muted, rising when sounding again. */
export const MUTE_CUE_NOTES: readonly number[] = [880, 587.33];
export const UNMUTE_CUE_NOTES: readonly number[] = [587.33, 880];
export const CUE_NOTE_SPACING = 0.075;
export const CUE_NOTE_LENGTH = 0.07;
export const CUE_PEAK = 0.18;

const clampPan = (pan: number) => Math.max(-1, Math.min(1, pan));

/**
 * True when the context runs, resuming a suspended one first. A running
 * context answers synchronously, so a sound starts within the caller's turn.
 */
export function ensureRunning(ctx: AudioContext): boolean | Promise<boolean> {
  if (ctx.state === "running") return true;
  if (ctx.state !== "suspended") return false;
  return ctx.resume().then(
    () => ctx.state === "running",
    () => ctx.state === "running",
  );
}

/** What the player reads at every sound: where to play, the samples, and the switches. */
export interface PlayerSources {
  readonly output: OutputKeeper;
  readonly bank: SampleBank;
  settings(): AudioSettings;
  muted(): boolean;
  /** The active sound pack's choices; null: the category samples. */
  keySounds(): PackKeySounds<AudioBuffer> | null;
}

/**
 * Turns key categories and mouse actions into sound with as little delay as the platform
 * allows: a pack's variant or a loaded sample (one source and at most one panner started
 * at once) at the settings' pitch and pan, or a short synthesized click when there is none.
 */
export class SoundPlayer {
  private readonly pickVariant = createVariantPicker();

  constructor(private readonly sources: PlayerSources) {}

  /** Picks one loaded variation, each equally likely. */
  private pickVariation(slots: AudioBuffer[] | undefined): AudioBuffer | undefined {
    const loaded = slots?.filter(Boolean) ?? [];
    const u = Math.random();
    return loaded.length > 0 ? loaded[Math.floor(u * loaded.length)] : undefined;
  }

  /** Starts a one-shot source now, through a panner when a position is given. */
  private startSource(
    ctx: AudioContext,
    master: AudioNode,
    buffer: AudioBuffer,
    rate: number,
    pan: number | null,
    offset?: number,
    duration?: number,
    gain = 1,
  ): void {
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.playbackRate.value = rate;
    let output: AudioNode = source;
    // A slice cut before its buffer's end fades out over its last milliseconds: no click.
    const cut = duration !== undefined && (offset ?? 0) + duration < buffer.duration && rate > 0;
    if (gain !== 1 || cut) {
      const level = ctx.createGain();
      level.gain.value = gain;
      if (cut) {
        const end = ctx.currentTime + duration / rate;
        level.gain.setValueAtTime(gain, Math.max(ctx.currentTime, end - SLICE_FADE_SECONDS));
        level.gain.linearRampToValueAtTime(0, end);
      }
      output.connect(level);
      output = level;
    }
    if (pan === null) {
      output.connect(master);
    } else {
      const panner = ctx.createStereoPanner();
      panner.pan.value = pan;
      output.connect(panner);
      panner.connect(master);
    }
    if (offset === undefined) source.start();
    else if (duration === undefined) source.start(0, offset);
    else source.start(0, offset, duration);
  }

  /**
   * The playback rate of a key sound: pitch, then this press's random variation (the
   * setting's, or the active pack's own when that is wider).
   */
  private keyRate(packSpread = 0): number {
    const { playbackRate, pitch, randomPitch, randomPitchAmount } = this.sources.settings();
    let rate = playbackRate * pitch;
    const spread = Math.max(randomPitch ? randomPitchAmount : 0, packSpread);
    if (spread > 0) rate += (Math.random() - 0.5) * 2 * spread * rate;
    return rate;
  }

  private keyPan(code: string | undefined): number | null {
    return this.sources.settings().stereoSpread
      ? clampPan(getKeyPan(code ?? "") + (Math.random() - 0.5) * PAN_JITTER)
      : null;
  }

  /** Plays one variant of a pack's sound through the same settings as the samples. */
  private playPackSound(
    ctx: AudioContext,
    variants: SoundVariants<AudioBuffer> | null,
    rate: number,
    pan: number | null,
  ): void {
    const pack = this.sources.keySounds();
    const master = this.sources.output.gainNode;
    if (!variants || !pack || !master) return;
    const slice = this.pickVariant(variants);
    this.startSource(ctx, master, slice.buffer, rate, pan, slice.offset, slice.duration, pack.gain);
  }

  /** Whether key and mouse sounds may play at all now. */
  private silenced(): boolean {
    return !this.sources.settings().enabled || this.sources.muted();
  }

  /** A key release: sounds only when the active pack has a release sound for the key. */
  async playRelease(code: string): Promise<void> {
    const ctx = this.sources.output.ctx;
    const pack = this.sources.keySounds();
    if (this.silenced() || !ctx || !pack?.soundsKeys) return;
    const variants = pack.release(code);
    if (!variants) return;
    const running = ensureRunning(ctx);
    if (running !== true && !(await running)) return;
    this.playPackSound(ctx, variants, this.keyRate(pack.randomPitch), this.keyPan(code));
  }

  async play(category: KeyCategory, code?: string): Promise<void> {
    const ctx = this.sources.output.ctx;
    if (this.silenced() || !ctx) return;
    const running = ensureRunning(ctx);
    if (running !== true && !(await running)) {
      console.warn(`[SoundEngine] play() skipped — ctx.state=${ctx.state}`);
      this.sources.output.fallBackFrom(ctx);
      return;
    }
    const pack = this.sources.keySounds();
    if (pack?.soundsKeys) {
      this.playPackSound(ctx, pack.press(code ?? ""), this.keyRate(pack.randomPitch), this.keyPan(code));
      return;
    }
    const slots = this.sources.bank.buffers.get(category);
    const master = this.sources.output.gainNode;
    if (!slots || slots.length === 0 || !master) {
      this.playFallbackClick(category, code);
      return;
    }
    const buffer = this.pickVariation(slots);
    if (!buffer) {
      this.playFallbackClick(category, code);
      return;
    }
    this.startSource(ctx, master, buffer, this.keyRate(), this.keyPan(code));
  }

  playFallbackClick(category: KeyCategory | string, code?: string): void {
    const ctx = this.sources.output.ctx;
    const master = this.sources.output.gainNode;
    if (!ctx || !master) return;
    const now = ctx.currentTime;
    const oscillator = ctx.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = FALLBACK_CLICK_FREQUENCIES[category as KeyCategory] ?? 800;
    const envelope = ctx.createGain();
    envelope.gain.setValueAtTime(FALLBACK_CLICK_PEAK, now);
    envelope.gain.exponentialRampToValueAtTime(0.001, now + FALLBACK_CLICK_LENGTH);
    oscillator.connect(envelope);
    if (this.sources.settings().stereoSpread) {
      const panner = ctx.createStereoPanner();
      panner.pan.value = getKeyPan(code ?? "");
      envelope.connect(panner);
      panner.connect(master);
    } else {
      envelope.connect(master);
    }
    oscillator.start(now);
    oscillator.stop(now + FALLBACK_CLICK_LENGTH);
  }

  async playMouse(kind: MouseSoundKind): Promise<void> {
    const ctx = this.sources.output.ctx;
    if (this.silenced() || !ctx) return;
    const running = ensureRunning(ctx);
    if (running !== true && !(await running)) return;
    const spec = MOUSE_SOUNDS[kind];
    const { playbackRate, pitch, stereoSpread } = this.sources.settings();
    const packSound = this.sources.keySounds()?.mouse(kind);
    if (packSound && spec) {
      this.playPackSound(ctx, packSound, playbackRate * pitch, stereoSpread ? spec.pan : null);
      return;
    }
    const buffer = this.pickVariation(this.sources.bank.mouseBuffers.get(kind));
    const master = this.sources.output.gainNode;
    if (!buffer || !master || !spec) {
      this.playMouseFallback(kind);
      return;
    }
    this.startSource(ctx, master, buffer, playbackRate * pitch * spec.rate, stereoSpread ? spec.pan : null);
  }

  playMouseFallback(kind: MouseSoundKind): void {
    const ctx = this.sources.output.ctx;
    const master = this.sources.output.gainNode;
    const spec = MOUSE_SOUNDS[kind];
    if (!ctx || !master || !spec) return;
    const now = ctx.currentTime;
    const oscillator = ctx.createOscillator();
    oscillator.type = spec.fallbackType;
    oscillator.frequency.value = spec.fallbackFrequency;
    const envelope = ctx.createGain();
    envelope.gain.setValueAtTime(MOUSE_FALLBACK_PEAK, now);
    envelope.gain.exponentialRampToValueAtTime(0.001, now + spec.fallbackLength);
    oscillator.connect(envelope);
    envelope.connect(master);
    oscillator.start(now);
    oscillator.stop(now + spec.fallbackLength);
  }

  /** The cue of the mute switch, heard whether muted or not (through the master volume). */
  playCue(muted: boolean): void {
    const ctx = this.sources.output.ctx;
    const master = this.sources.output.gainNode;
    if (!ctx || !master) return;
    void ensureRunning(ctx);
    const now = ctx.currentTime;
    (muted ? MUTE_CUE_NOTES : UNMUTE_CUE_NOTES).forEach((frequency, index) => {
      const start = now + index * CUE_NOTE_SPACING;
      const oscillator = ctx.createOscillator();
      oscillator.type = "sine";
      oscillator.frequency.value = frequency;
      const envelope = ctx.createGain();
      // A few milliseconds of rise and a fall to silence: no click at either end.
      envelope.gain.setValueAtTime(0.0001, start);
      envelope.gain.exponentialRampToValueAtTime(CUE_PEAK, start + 0.006);
      envelope.gain.exponentialRampToValueAtTime(0.0001, start + CUE_NOTE_LENGTH);
      oscillator.connect(envelope);
      envelope.connect(master);
      oscillator.start(start);
      oscillator.stop(start + CUE_NOTE_LENGTH);
    });
  }
}
