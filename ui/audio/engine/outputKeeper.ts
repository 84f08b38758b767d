import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "../settings/audioSettings";
import {
  createAudioContext,
  fallbackAudible,
  fallbackAudioContextFactory,
  type AudioContextFactory,
} from "./createAudioContext";
import { KeepAlive } from "./keepAlive";
import type { UrlDecodingContext } from "./sampleBank";

/** Shown while the engine plays through the fallback context. */
export const NO_SOUND_SERVER_NOTICE = "No sound server: playing through the web view";
/** Shown while the fallback context cannot run either (no sound server, no sound device). */
export const NO_SOUND_NOTICE = "No sound server or sound device: nothing can be heard";
/** How long the fallback context may take to start before it counts as silent. */
export const FALLBACK_START_MS = 3000;

const isNumber = (value: unknown): value is number => typeof value === "number" && Number.isFinite(value);

export interface OutputKeeperOptions {
  createContext?: AudioContextFactory;
  /** Where to play while the first context cannot run; null: nowhere else. */
  createFallbackContext?: AudioContextFactory | null;
  /** Whether the fallback context reaches the speakers once it runs. */
  fallbackAudible?: () => Promise<boolean>;
}

/** What the rest of the engine does around a start and a change of context. */
export interface OutputSteps {
  /** The settings the master volume and the reverb start at. */
  settings(): AudioSettings;
  /** The first context's graph is ready. */
  ready(): void;
  /** The current context is about to be left: what plays on it stops, its samples go. */
  leaving(): void;
  /** A new graph was built after the start: the settings apply to it again. */
  rebuilt(): void;
  /** The new context is in place, before anyone hears of it. */
  arrived(): void;
  /** The new context runs: every sample is loaded again. */
  reload(): Promise<unknown>;
}

/**
 * Keeps one audio context to play through: the first choice (the host's output in the
 * desktop shell), or while that cannot run, the web view's own Web Audio, going back to
 * the first choice once it runs again. Owns the master graph (master → dry → output and
 * master → convolver → wet → output), the notice saying why the fallback plays, and the
 * keep-alive that keeps the output awake.
 */
export class OutputKeeper {
  ctx: AudioContext | null = null;
  gainNode: GainNode | null = null;
  convolverNode: ConvolverNode | null = null;
  dryGain: GainNode | null = null;
  wetGain: GainNode | null = null;
  initialized = false;
  initPromise: Promise<void> | null = null;
  /** Why the engine plays through its fallback context; null while on the first choice. */
  outputNotice: string | null = null;
  readonly keepAlive = new KeepAlive(() => this.ctx);

  private readonly createContext: AudioContextFactory;
  private readonly createFallbackContext: () => AudioContextFactory | null;
  private readonly fallbackAudible: () => Promise<boolean>;
  // Whether the fallback in use reaches the speakers once it runs.
  private fallbackHeard = true;
  // The first choice, kept while the fallback plays so the keeper can go back to it
  // once it runs again.
  private primary: AudioContext | null = null;
  private readonly outputListeners = new Set<() => void>();

  constructor(
    private readonly steps: OutputSteps,
    options: OutputKeeperOptions = {},
  ) {
    this.createContext = options.createContext ?? createAudioContext;
    const fallback = options.createFallbackContext;
    this.createFallbackContext = fallback === undefined ? fallbackAudioContextFactory : () => fallback;
    this.fallbackAudible = options.fallbackAudible ?? fallbackAudible;
  }

  init(): Promise<void> {
    if (this.initPromise) return this.initPromise;
    if (this.initialized) return Promise.resolve();
    this.initPromise = this.doInit();
    return this.initPromise;
  }

  async doInit(): Promise<void> {
    const ctx = this.createContext({ latencyHint: "interactive", sampleRate: 44100 });
    this.ctx = ctx;
    this.primary = ctx;
    console.log(`[SoundEngine] AudioContext created. state=${ctx.state}`);
    this.buildGraph(ctx);
    this.watchState(ctx);

    // The graph exists from the first call on; readiness is reported one step later.
    await Promise.resolve();
    this.initialized = true;
    this.steps.ready();
    console.log(`[SoundEngine] Init complete. state=${ctx.state}`);
  }

  /**
   * The host's own output when the keeper plays through it: it reads the recordings itself,
   * so the web view need not play them.
   */
  hostOutput(): AudioContext | null {
    const ctx = this.ctx;
    const readsFiles = typeof (ctx as UrlDecodingContext | null)?.decodeAudioUrl === "function";
    return ctx && ctx === this.primary && readsFiles ? ctx : null;
  }

  /** Sets the master volume and the reverb's share from the settings. */
  applyMix(settings: AudioSettings): void {
    const { volume, reverb, reverbAmount } = settings;
    if (this.gainNode && isNumber(volume)) this.gainNode.gain.value = volume;
    if (this.dryGain && this.wetGain) {
      const amount = isNumber(reverbAmount) ? reverbAmount : DEFAULT_AUDIO_SETTINGS.reverbAmount;
      this.wetGain.gain.value = reverb ? amount : 0;
      this.dryGain.gain.value = reverb ? 1 - 0.5 * amount : 1;
    }
  }

  private buildGraph(ctx: AudioContext): void {
    const master = ctx.createGain();
    const { volume } = this.steps.settings();
    master.gain.value = isNumber(volume) ? volume : DEFAULT_AUDIO_SETTINGS.volume;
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
    if (this.initialized) this.steps.rebuilt();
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

  /** Called (once per change of context) when the keeper changes where it plays. */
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

  /** `ctx` failed to run or resume: when it is the first choice, play through the fallback. */
  fallBackFrom(ctx: AudioContext): void {
    if (ctx === this.primary) this.fallBack();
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
    this.steps.leaving();
    // What was left feeds nothing; its nodes are released with their last reference.
    this.dryGain?.disconnect();
    this.wetGain?.disconnect();
    this.ctx = next;
    this.keepAlive.reset();
    this.buildGraph(next);
    this.outputNotice = notice;
    this.steps.arrived();
    this.announceOutput();
    if (previous && previous !== this.primary) previous.close().catch(() => {});
    if (notice) await this.startFallback(next);
    else if (next.state !== "running") await next.resume().catch(() => {});
    if (this.ctx !== next) return;
    void this.keepAlive.start();
    await this.steps.reload();
    if (this.ctx === next) this.announceOutput();
  }
}
