import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "../settings/audioSettings";
import {
  createAudioContext,
  createAudioWorkletNode,
  fallbackAudible,
  fallbackAudioContextFactory,
  type AudioContextFactory,
} from "./createAudioContext";
import { getKeyPan, type KeyCategory } from "../keySounds/keyMaps";
import { MOUSE_SOUNDS, type MouseSoundKind } from "../keySounds/mouseSounds";
import { omLoopFiles, omLoopPlayerVolume, type OmLoopVariant } from "./omLoop";
import { createVariantPicker, type PackKeySounds, type SoundVariants } from "../keySounds/packKeySounds";
import { OmLoopVoices } from "./omLoopVoices";
import { SLICE_FADE_SECONDS } from "../native/protocol";

const SOUND_BASE = "/sounds";
const KEEP_ALIVE_PROCESSOR = "silent-keep-alive";
const FALLBACK_KEEPALIVE_PERIOD_MS = 4000;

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

// A processor that outputs silence forever. While it runs, the audio output
// keeps rendering through quiet spells, so the first sound after a pause does
// not have to wait for the output to wake up.
const KEEP_ALIVE_PROCESSOR_SOURCE = `
class SilentKeepAliveProcessor extends AudioWorkletProcessor {
  process() {
    return true;
  }
}
registerProcessor("${KEEP_ALIVE_PROCESSOR}", SilentKeepAliveProcessor);
`;

/** An audio facility that can decode a file of the served content by its URL. */
type UrlDecodingContext = AudioContext & { decodeAudioUrl?: (url: string) => Promise<AudioBuffer> };

export type MediaPlayerFactory = (url: string) => HTMLAudioElement;

export interface SoundEngineOptions {
  createContext?: AudioContextFactory;
  /** Where to play while the first context cannot run; null: nowhere else. */
  createFallbackContext?: AudioContextFactory | null;
  createMediaPlayer?: MediaPlayerFactory;
  /** Whether the fallback context reaches the speakers once it runs. */
  fallbackAudible?: () => Promise<boolean>;
}

/** Shown while the engine plays through the fallback context. */
export const NO_SOUND_SERVER_NOTICE = "No sound server: playing through the web view";
/** Shown while the fallback context cannot run either (no sound server, no sound device). */
export const NO_SOUND_NOTICE = "No sound server or sound device: nothing can be heard";
/** How long the fallback context may take to start before it counts as silent. */
export const FALLBACK_START_MS = 3000;

/** Spread of the random pan offset around a key's position. */
export const PAN_JITTER = 0.12;

const clampPan = (pan: number) => Math.max(-1, Math.min(1, pan));
const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

/**
 * Turns key categories and mouse actions into sound with as little delay as
 * the platform allows. Samples are decoded ahead of time; playing builds one
 * source and at most one panner and starts them at once.
 */
/** The mute switch's cue: two short sine notes, falling when muted, rising when sounding again. */
export const MUTE_CUE_NOTES: readonly number[] = [880, 587.33];
export const UNMUTE_CUE_NOTES: readonly number[] = [587.33, 880];
export const CUE_NOTE_SPACING = 0.075;
export const CUE_NOTE_LENGTH = 0.07;
export const CUE_PEAK = 0.18;

export class SoundEngine {
  ctx: AudioContext | null = null;
  buffers = new Map<KeyCategory, AudioBuffer[]>();
  mouseBuffers = new Map<MouseSoundKind, AudioBuffer[]>();
  gainNode: GainNode | null = null;
  convolverNode: ConvolverNode | null = null;
  dryGain: GainNode | null = null;
  wetGain: GainNode | null = null;
  settings: AudioSettings = { ...DEFAULT_AUDIO_SETTINGS };
  initialized = false;
  initPromise: Promise<void> | null = null;
  keepAliveNode: AudioNode | null = null;
  workletBlobUrl: string | null = null;
  workletStarted = false;
  fallbackInterval: ReturnType<typeof setInterval> | null = null;
  omLoopAudios: HTMLAudioElement[] = [];
  /** The Om loop played by the host's output instead of media players, when it runs. */
  omLoopVoices: OmLoopVoices | null = null;
  omLoopVariantLoaded: OmLoopVariant | null = null;
  /** The active sound pack's choices for presses, releases and the mouse; null: category samples. */
  keySounds: PackKeySounds<AudioBuffer> | null = null;
  private readonly pickVariant = createVariantPicker();

  /** The desktop's mute switch: no key, mouse or Om sound while on; the cues still play. */
  muted = false;

  /** Why the engine plays through its fallback context; null while on the first choice. */
  outputNotice: string | null = null;

  private readonly createContext: AudioContextFactory;
  private readonly createFallbackContext: () => AudioContextFactory | null;
  private readonly createMediaPlayer: MediaPlayerFactory;
  private readonly fallbackAudible: () => Promise<boolean>;
  // Whether the fallback in use reaches the speakers once it runs.
  private fallbackHeard = true;
  // The first choice (the host's output in the desktop shell), kept while the fallback
  // plays so the engine can go back to it once it runs again.
  private primary: AudioContext | null = null;
  // Every sample asked for, by slot, so a change of context can load them again.
  private readonly loaded = new Map<string, () => Promise<void>>();
  private readonly outputListeners = new Set<() => void>();
  // Gestures arrive with every key press; while one attempt to start the
  // keep-alive node is under way, later gestures join it instead of adding
  // a second node.
  private keepAliveAttempt: Promise<void> | null = null;

  constructor(options: SoundEngineOptions = {}) {
    this.createContext = options.createContext ?? createAudioContext;
    const fallback = options.createFallbackContext;
    this.createFallbackContext = fallback === undefined ? fallbackAudioContextFactory : () => fallback;
    this.createMediaPlayer = options.createMediaPlayer ?? ((url) => new Audio(url));
    this.fallbackAudible = options.fallbackAudible ?? fallbackAudible;
  }

  get audioState(): AudioContextState {
    return this.ctx ? this.ctx.state : "closed";
  }

  init(): Promise<void> {
    if (this.initPromise) return this.initPromise;
    if (this.initialized) return Promise.resolve();
    this.initPromise = this._doInit();
    return this.initPromise;
  }

  async _doInit(): Promise<void> {
    const ctx = this.createContext({ latencyHint: "interactive", sampleRate: 44100 });
    this.ctx = ctx;
    this.primary = ctx;
    console.log(`[SoundEngine] AudioContext created. state=${ctx.state}`);
    this.buildGraph(ctx);
    this.watchState(ctx);

    // The graph exists from the first call on; readiness is reported one step later.
    await Promise.resolve();
    this.initialized = true;
    // Players started before there was a context give way to the host's output.
    if (this.omLoopAudios.length > 0 && this.hostOutput()) this.stopOmLoop();
    this.syncOmLoop();
    console.log(`[SoundEngine] Init complete. state=${ctx.state}`);
  }

  /** master → dry → output and master → convolver → wet → output, at the current settings. */
  private buildGraph(ctx: AudioContext): void {
    const master = ctx.createGain();
    master.gain.value = isNumber(this.settings.volume) ? this.settings.volume : DEFAULT_AUDIO_SETTINGS.volume;
    const dry = ctx.createGain();
    const wet = ctx.createGain();
    const convolver = ctx.createConvolver();
    convolver.buffer = this.createImpulseResponse(1.5, 3.5);
    dry.gain.value = 1;
    wet.gain.value = 0;
    master.connect(dry);
    dry.connect(ctx.destination);
    master.connect(convolver);
    convolver.connect(wet);
    wet.connect(ctx.destination);
    this.gainNode = master;
    this.dryGain = dry;
    this.wetGain = wet;
    this.convolverNode = convolver;
    if (this.initialized) this.updateSettings({});
  }

  private watchState(ctx: AudioContext): void {
    ctx.addEventListener("statechange", () => {
      console.log(`[SoundEngine] AudioContext statechange => ${ctx.state}`);
      if (ctx === this.primary && ctx !== this.ctx && ctx.state === "running") {
        void this.switchTo(ctx, null);
        return;
      }
      if (ctx !== this.ctx) return;
      if (ctx.state === "running" && this.outputNotice === NO_SOUND_NOTICE && this.fallbackHeard) {
        this.setNotice(NO_SOUND_SERVER_NOTICE);
      }
      if (ctx.state === "suspended") ctx.resume().catch(() => this.fallBack());
    });
  }

  /** Called (once per change of context) when the engine changes where it plays. */
  onOutputChange(listener: () => void): () => void {
    this.outputListeners.add(listener);
    return () => this.outputListeners.delete(listener);
  }

  private announceOutput(): void {
    for (const listener of this.outputListeners) listener();
  }

  private setNotice(notice: string | null): void {
    if (notice === this.outputNotice) return;
    this.outputNotice = notice;
    this.announceOutput();
  }

  /**
   * The fallback context's start. Without a sound card it runs into nothing; a refused or
   * unanswered start means it has no output either. Then the note says nothing can be
   * heard, until it runs with a card or the first choice runs again.
   */
  private async startFallback(next: AudioContext): Promise<void> {
    const heard = this.fallbackAudible();
    if (next.state !== "running") {
      let timer: ReturnType<typeof setTimeout> | undefined;
      const late = new Promise<void>((resolve) => (timer = setTimeout(resolve, FALLBACK_START_MS)));
      await Promise.race([next.resume().catch(() => {}), late]);
      clearTimeout(timer);
    }
    this.fallbackHeard = await heard.catch(() => true);
    if (this.ctx === next && (next.state !== "running" || !this.fallbackHeard)) this.setNotice(NO_SOUND_NOTICE);
  }

  /** The first choice cannot run: play through the fallback until it runs again. */
  private fallBack(): void {
    if (this.ctx !== this.primary || !this.primary || this.primary.state === "running") return;
    const factory = this.createFallbackContext();
    if (!factory) return;
    let next: AudioContext;
    try {
      next = factory({ latencyHint: "interactive", sampleRate: 44100 });
    } catch (error) {
      console.warn("[SoundEngine] No fallback audio context:", error);
      return;
    }
    console.warn(`[SoundEngine] ${NO_SOUND_SERVER_NOTICE}`);
    this.watchState(next);
    void this.switchTo(next, NO_SOUND_SERVER_NOTICE);
  }

  /** Moves the graph and every loaded sample onto `next`; the fallback left behind is closed. */
  private async switchTo(next: AudioContext, notice: string | null): Promise<void> {
    const previous = this.ctx;
    if (previous === next) return;
    // The Om loop starts again where it now belongs (the host's output or the web view).
    this.stopOmLoop();
    // What was left feeds nothing; its nodes are released with their last reference.
    this.dryGain?.disconnect();
    this.wetGain?.disconnect();
    this.ctx = next;
    this.buffers = new Map();
    this.mouseBuffers = new Map();
    this.keepAliveNode = null;
    this.workletStarted = false;
    this.buildGraph(next);
    this.outputNotice = notice;
    this.syncOmLoop();
    this.announceOutput();
    if (previous && previous !== this.primary) previous.close().catch(() => {});
    if (notice) await this.startFallback(next);
    else if (next.state !== "running") await next.resume().catch(() => {});
    if (this.ctx !== next) return;
    void this._startKeepAliveWorklet();
    await Promise.allSettled([...this.loaded.values()].map((load) => load()));
    if (this.ctx === next) this.announceOutput();
  }

  /** A decaying stereo noise tail, generated afresh at every start. */
  createImpulseResponse(seconds: number, decay: number): AudioBuffer {
    const ctx = this.ctx!;
    const rate = ctx.sampleRate;
    const length = Math.floor(rate * seconds);
    const impulse = ctx.createBuffer(2, length, rate);
    for (let channel = 0; channel < 2; channel++) {
      const data = impulse.getChannelData(channel);
      for (let i = 0; i < length; i++) {
        data[i] = (Math.random() * 2 - 1) * Math.pow(1 - i / length, decay);
      }
    }
    return impulse;
  }

  updateSettings(partial: Partial<AudioSettings>): void {
    this.settings = { ...this.settings, ...partial };
    const { volume, reverb, reverbAmount } = this.settings;
    if (this.gainNode && isNumber(volume)) this.gainNode.gain.value = volume;
    if (this.dryGain && this.wetGain) {
      const amount = isNumber(reverbAmount) ? reverbAmount : DEFAULT_AUDIO_SETTINGS.reverbAmount;
      this.wetGain.gain.value = reverb ? amount : 0;
      this.dryGain.gain.value = reverb ? 1 - 0.5 * amount : 1;
    }
    this.syncOmLoop();
  }

  async markUserGestureReceived(): Promise<void> {
    const ctx = this.ctx;
    if (!ctx) return;
    try {
      if (ctx.state === "suspended") {
        console.log("[SoundEngine] Resuming suspended AudioContext...");
        await ctx.resume();
        console.log(`[SoundEngine] AudioContext resumed. state=${ctx.state}`);
      }
      this.syncOmLoop();
      await this._startKeepAliveWorklet();
    } catch (error) {
      console.warn("[SoundEngine] markUserGestureReceived error:", error);
      if (ctx === this.primary) this.fallBack();
    }
  }

  _startKeepAliveWorklet(): Promise<void> {
    const ctx = this.ctx;
    if (this.workletStarted || !ctx) return Promise.resolve();
    if (!this.keepAliveAttempt) {
      this.keepAliveAttempt = this.tryKeepAliveWorklet(ctx).finally(() => {
        this.keepAliveAttempt = null;
      });
    }
    return this.keepAliveAttempt;
  }

  private async tryKeepAliveWorklet(ctx: AudioContext): Promise<void> {
    try {
      if (!this.workletBlobUrl) {
        const module = new Blob([KEEP_ALIVE_PROCESSOR_SOURCE], { type: "application/javascript" });
        this.workletBlobUrl = URL.createObjectURL(module);
      }
      await ctx.audioWorklet.addModule(this.workletBlobUrl);
      const node = createAudioWorkletNode(ctx, KEEP_ALIVE_PROCESSOR);
      node.connect(ctx.destination);
      this.keepAliveNode = node;
      this.workletStarted = true;
      console.log("[SoundEngine] ✅ Keepalive worklet active");
    } catch (error) {
      console.warn("[SoundEngine] AudioWorklet unavailable, using setInterval fallback:", error);
      this._startFallbackKeepalive();
    }
  }

  _startFallbackKeepalive(): void {
    if (this.fallbackInterval) return;
    console.log("[SoundEngine] Starting fallback keepalive interval");
    this.fallbackInterval = setInterval(() => {
      const ctx = this.ctx;
      if (!ctx || ctx.state === "closed") return;
      if (ctx.state === "suspended") {
        ctx.resume().catch(() => {});
        return;
      }
      try {
        const blip = ctx.createBuffer(1, 1, ctx.sampleRate);
        const source = ctx.createBufferSource();
        const silent = ctx.createGain();
        silent.gain.value = 0;
        source.buffer = blip;
        source.connect(silent);
        silent.connect(ctx.destination);
        source.start(ctx.currentTime);
      } catch {
        /* the next tick tries again */
      }
    }, FALLBACK_KEEPALIVE_PERIOD_MS);
  }

  async resumeForBackground(): Promise<void> {
    const ctx = this.ctx;
    if (ctx && ctx.state === "suspended") {
      try {
        await ctx.resume();
      } catch {
        /* the next sound request resumes again */
      }
    }
  }

  /** Maps a profile path onto the served sound library ("/sounds/…"). */
  resolveSoundUrl(path: string): string {
    if (path.startsWith("http") || path.startsWith("file://")) return path;
    let rest = path;
    if (rest.startsWith(`${SOUND_BASE}/`)) rest = rest.slice(SOUND_BASE.length + 1);
    if (rest.startsWith("sounds/")) rest = rest.slice("sounds/".length);
    return `${SOUND_BASE}/${rest}`;
  }

  /** Files such as the Om recordings live at the root of the served content. */
  resolvePublicAssetUrl(name: string): string {
    if (name.startsWith("http") || name.startsWith("file://") || name.startsWith("/")) return name;
    return `/${name}`;
  }

  private async fetchAndDecode(ctx: AudioContext, url: string): Promise<AudioBuffer> {
    // A facility that reads served files itself decodes them without the bytes ever
    // passing through the page; it reports a missing file with the same "HTTP 404".
    const decodeUrl = (ctx as UrlDecodingContext).decodeAudioUrl;
    if (typeof decodeUrl === "function") return decodeUrl.call(ctx, url);
    const response = await fetch(url);
    if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}`);
    return ctx.decodeAudioData(await response.arrayBuffer());
  }

  /** Decodes a served file (a pack's, say) into a buffer of this engine's context. */
  async decodeUrl(url: string): Promise<AudioBuffer> {
    if (!this.ctx) await this.init();
    return this.fetchAndDecode(this.ctx!, url);
  }

  /**
   * Plays key presses, releases and the mouse sounds it has through a pack's choices
   * instead of the category samples; null goes back to the category samples.
   */
  setKeySounds(sounds: PackKeySounds<AudioBuffer> | null): void {
    this.keySounds = sounds;
  }

  async loadSound(category: KeyCategory, path: string, index = 0): Promise<void> {
    if (!this.ctx) await this.init();
    this.loaded.set(`key ${category} ${index}`, () => this.loadSound(category, path, index));
    const ctx = this.ctx!;
    try {
      const url = this.resolveSoundUrl(path);
      console.log(`[SoundEngine] Loading: ${url}`);
      const buffer = await this.fetchAndDecode(ctx, url);
      if (ctx !== this.ctx) return; // decoded for a context left meanwhile
      const slots = [...(this.buffers.get(category) ?? [])];
      slots[index] = buffer;
      this.buffers.set(category, slots);
    } catch (error) {
      console.warn(`[SoundEngine] Failed to load sound for ${category}:`, error);
    }
  }

  async loadMouseSound(kind: MouseSoundKind, path: string, index = 0): Promise<void> {
    if (!this.ctx) await this.init();
    this.loaded.set(`mouse ${kind} ${index}`, () => this.loadMouseSound(kind, path, index));
    const ctx = this.ctx!;
    try {
      const buffer = await this.fetchAndDecode(ctx, this.resolveSoundUrl(path));
      if (ctx !== this.ctx) return; // decoded for a context left meanwhile
      const slots = [...(this.mouseBuffers.get(kind) ?? [])];
      slots[index] = buffer;
      this.mouseBuffers.set(kind, slots);
    } catch (error) {
      console.warn(`[SoundEngine] Failed to load mouse sound for ${kind}:`, error);
    }
  }

  /**
   * True when the context runs, resuming a suspended one first. A running
   * context answers synchronously, so a sound starts within the caller's turn.
   */
  private ensureRunning(ctx: AudioContext): boolean | Promise<boolean> {
    if (ctx.state === "running") return true;
    if (ctx.state !== "suspended") return false;
    return ctx.resume().then(
      () => ctx.state === "running",
      () => ctx.state === "running",
    );
  }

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
    const { playbackRate, pitch, randomPitch, randomPitchAmount } = this.settings;
    let rate = playbackRate * pitch;
    const spread = Math.max(randomPitch ? randomPitchAmount : 0, packSpread);
    if (spread > 0) rate += (Math.random() - 0.5) * 2 * spread * rate;
    return rate;
  }

  private keyPan(code: string | undefined): number | null {
    return this.settings.stereoSpread ? clampPan(getKeyPan(code ?? "") + (Math.random() - 0.5) * PAN_JITTER) : null;
  }

  /** Plays one variant of a pack's sound through the same settings as the samples. */
  private playPackSound(
    ctx: AudioContext,
    variants: SoundVariants<AudioBuffer> | null,
    rate: number,
    pan: number | null,
  ): void {
    const pack = this.keySounds;
    if (!variants || !pack || !this.gainNode) return;
    const slice = this.pickVariant(variants);
    this.startSource(ctx, this.gainNode, slice.buffer, rate, pan, slice.offset, slice.duration, pack.gain);
  }

  /** A key release: sounds only when the active pack has a release sound for the key. */
  async playRelease(code: string): Promise<void> {
    const ctx = this.ctx;
    const pack = this.keySounds;
    if (!this.settings.enabled || this.muted || !ctx || !pack?.soundsKeys) return;
    const variants = pack.release(code);
    if (!variants) return;
    const running = this.ensureRunning(ctx);
    if (running !== true && !(await running)) return;
    this.playPackSound(ctx, variants, this.keyRate(pack.randomPitch), this.keyPan(code));
  }

  async play(category: KeyCategory, code?: string): Promise<void> {
    const ctx = this.ctx;
    if (!this.settings.enabled || this.muted || !ctx) return;
    const running = this.ensureRunning(ctx);
    if (running !== true && !(await running)) {
      console.warn(`[SoundEngine] play() skipped — ctx.state=${ctx.state}`);
      if (ctx === this.primary) this.fallBack();
      return;
    }
    const pack = this.keySounds;
    if (pack?.soundsKeys) {
      this.playPackSound(ctx, pack.press(code ?? ""), this.keyRate(pack.randomPitch), this.keyPan(code));
      return;
    }
    const slots = this.buffers.get(category);
    if (!slots || slots.length === 0 || !this.gainNode) {
      this.playFallbackClick(category, code);
      return;
    }
    const buffer = this.pickVariation(slots);
    if (!buffer) {
      this.playFallbackClick(category, code);
      return;
    }
    this.startSource(ctx, this.gainNode, buffer, this.keyRate(), this.keyPan(code));
  }

  playFallbackClick(category: KeyCategory | string, code?: string): void {
    const ctx = this.ctx;
    const master = this.gainNode;
    if (!ctx || !master) return;
    const now = ctx.currentTime;
    const oscillator = ctx.createOscillator();
    oscillator.type = "square";
    oscillator.frequency.value = FALLBACK_CLICK_FREQUENCIES[category as KeyCategory] ?? 800;
    const envelope = ctx.createGain();
    envelope.gain.setValueAtTime(FALLBACK_CLICK_PEAK, now);
    envelope.gain.exponentialRampToValueAtTime(0.001, now + FALLBACK_CLICK_LENGTH);
    oscillator.connect(envelope);
    if (this.settings.stereoSpread) {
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
    const ctx = this.ctx;
    if (!this.settings.enabled || this.muted || !ctx) return;
    const running = this.ensureRunning(ctx);
    if (running !== true && !(await running)) return;
    const spec = MOUSE_SOUNDS[kind];
    const { playbackRate, pitch, stereoSpread } = this.settings;
    const packSound = this.keySounds?.mouse(kind);
    if (packSound && spec) {
      this.playPackSound(ctx, packSound, playbackRate * pitch, stereoSpread ? spec.pan : null);
      return;
    }
    const buffer = this.pickVariation(this.mouseBuffers.get(kind));
    if (!buffer || !this.gainNode || !spec) {
      this.playMouseFallback(kind);
      return;
    }
    this.startSource(ctx, this.gainNode, buffer, playbackRate * pitch * spec.rate, stereoSpread ? spec.pan : null);
  }

  playMouseFallback(kind: MouseSoundKind): void {
    const ctx = this.ctx;
    const master = this.gainNode;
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

  setMuted(muted: boolean): void {
    if (this.muted === muted) return;
    this.muted = muted;
    this.syncOmLoop();
  }

  /** The cue of the mute switch, heard whether muted or not (through the master volume). */
  playCue(muted: boolean): void {
    const ctx = this.ctx;
    const master = this.gainNode;
    if (!ctx || !master) return;
    void this.ensureRunning(ctx);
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

  /** Brings the Om players in line with the settings and the mute switch. */
  syncOmLoop(): void {
    const { omLoopEnabled, omLoopVariant, omLoopVolume } = this.settings;
    if (!omLoopEnabled || this.muted) {
      this.stopOmLoop();
      return;
    }
    if (this.omLoopVariantLoaded !== omLoopVariant) this.stopOmLoop();
    if (this.omLoopAudios.length === 0 && !this.omLoopVoices) {
      this.startOmLoop();
      return;
    }
    const volume = omLoopPlayerVolume(omLoopVolume, omLoopVariant);
    this.omLoopVoices?.setVolume(volume);
    for (const player of this.omLoopAudios) {
      player.volume = volume;
      this.requestPlayback(player, "[SoundEngine] Could not continue Om loop playback:");
    }
  }

  /**
   * The host's own output when the engine plays through it: it reads the recordings itself
   * and loops them without a gap, so the web view plays nothing.
   */
  private hostOutput(): AudioContext | null {
    const ctx = this.ctx;
    const readsFiles = typeof (ctx as UrlDecodingContext | null)?.decodeAudioUrl === "function";
    return ctx && ctx === this.primary && readsFiles ? ctx : null;
  }

  startOmLoop(): void {
    if (this.omLoopAudios.length > 0 || this.omLoopVoices) return;
    const variant = this.settings.omLoopVariant;
    const volume = omLoopPlayerVolume(this.settings.omLoopVolume, variant);
    const host = this.hostOutput();
    if (host) {
      const load = (file: string) => this.fetchAndDecode(host, this.resolvePublicAssetUrl(file));
      this.omLoopVoices = new OmLoopVoices(host, omLoopFiles(variant), volume, load);
      this.omLoopVariantLoaded = variant;
      return;
    }
    const players: HTMLAudioElement[] = [];
    for (const file of omLoopFiles(variant)) {
      try {
        const player = this.createMediaPlayer(this.resolvePublicAssetUrl(file));
        player.loop = true;
        player.preload = "auto";
        player.volume = volume;
        player.addEventListener("error", () => {
          console.warn(`[SoundEngine] Failed to load Om loop from /${file}`);
        });
        this.requestPlayback(player, "[SoundEngine] Could not start Om loop playback:");
        players.push(player);
      } catch (error) {
        console.warn("[SoundEngine] Could not start Om loop playback:", error);
      }
    }
    this.omLoopAudios = players;
    this.omLoopVariantLoaded = variant;
  }

  stopOmLoop(): void {
    if (this.omLoopVoices) {
      this.omLoopVoices.stop();
      this.omLoopVoices = null;
      this.omLoopVariantLoaded = null;
    }
    if (this.omLoopAudios.length === 0) return;
    for (const player of this.omLoopAudios) {
      try {
        player.pause();
        player.currentTime = 0;
      } catch {
        /* a player that failed to load has nothing to stop */
      }
    }
    this.omLoopAudios = [];
    this.omLoopVariantLoaded = null;
  }

  // The web view may refuse playback before the user has interacted; the
  // refusal is only logged, and the next sync asks again.
  private requestPlayback(player: HTMLAudioElement, warning: string): void {
    try {
      const started = player.play();
      if (started && typeof started.catch === "function") started.catch((error) => console.warn(warning, error));
    } catch (error) {
      console.warn(warning, error);
    }
  }
}

export const soundEngine = new SoundEngine();
