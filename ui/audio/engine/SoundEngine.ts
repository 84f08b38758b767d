import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "../settings/audioSettings";
import type { KeyCategory } from "../keySounds/keyMaps";
import type { MouseSoundKind } from "../keySounds/mouseSounds";
import type { PackKeySounds } from "../keySounds/packKeySounds";
import { OmLoopPlayers, type MediaPlayerFactory } from "./omLoopPlayers";
import { OutputKeeper, type OutputKeeperOptions } from "./outputKeeper";
import { resolvePublicAssetUrl, resolveSoundUrl, SampleBank } from "./sampleBank";
import { SoundPlayer } from "./soundPlayer";

export { FALLBACK_START_MS, NO_SOUND_NOTICE, NO_SOUND_SERVER_NOTICE } from "./outputKeeper";
export {
  CUE_NOTE_LENGTH,
  CUE_NOTE_SPACING,
  CUE_PEAK,
  FALLBACK_CLICK_FREQUENCIES,
  FALLBACK_CLICK_LENGTH,
  FALLBACK_CLICK_PEAK,
  MOUSE_FALLBACK_PEAK,
  MUTE_CUE_NOTES,
  PAN_JITTER,
  UNMUTE_CUE_NOTES,
} from "./soundPlayer";
export type { MediaPlayerFactory } from "./omLoopPlayers";

export interface SoundEngineOptions extends OutputKeeperOptions {
  createMediaPlayer?: MediaPlayerFactory;
}

/**
 * The page's one sound engine, as the rest of the page sees it: the settings, the mute
 * switch and the active pack, over four parts that each do one job — the output keeper
 * (the context, its fallback and keep-alive), the sample bank, the player and the Om loop.
 */
export class SoundEngine {
  settings: AudioSettings = { ...DEFAULT_AUDIO_SETTINGS };
  /** The desktop's mute switch: no key, mouse or Om sound while on; the cues still play. */
  muted = false;
  /** The active sound pack's choices for presses, releases and the mouse; null: category samples. */
  keySounds: PackKeySounds<AudioBuffer> | null = null;

  private readonly output: OutputKeeper;
  private readonly bank: SampleBank;
  private readonly player: SoundPlayer;
  private readonly om: OmLoopPlayers;

  constructor(options: SoundEngineOptions = {}) {
    this.output = new OutputKeeper(
      {
        settings: () => this.settings,
        ready: () => {
          // Players started before there was a context give way to the host's output.
          if (this.om.audios.length > 0 && this.output.hostOutput()) this.stopOmLoop();
          this.syncOmLoop();
        },
        leaving: () => {
          // The Om loop starts again where it now belongs (the host's output or the web view).
          this.stopOmLoop();
          this.bank.clear();
        },
        rebuilt: () => this.updateSettings({}),
        arrived: () => this.syncOmLoop(),
        reload: () => this.bank.reloadAll(),
      },
      options,
    );
    this.bank = new SampleBank({ current: () => this.output.ctx, open: () => this.init() });
    this.player = new SoundPlayer({
      output: this.output,
      bank: this.bank,
      settings: () => this.settings,
      muted: () => this.muted,
      keySounds: () => this.keySounds,
    });
    this.om = new OmLoopPlayers(options.createMediaPlayer ?? ((url) => new Audio(url)), () =>
      this.output.hostOutput(),
    );
  }

  // The output keeper's state.
  get ctx(): AudioContext | null {
    return this.output.ctx;
  }
  get gainNode(): GainNode | null {
    return this.output.gainNode;
  }
  get convolverNode(): ConvolverNode | null {
    return this.output.convolverNode;
  }
  get dryGain(): GainNode | null {
    return this.output.dryGain;
  }
  get wetGain(): GainNode | null {
    return this.output.wetGain;
  }
  get initialized(): boolean {
    return this.output.initialized;
  }
  get initPromise(): Promise<void> | null {
    return this.output.initPromise;
  }
  /** Why the engine plays through its fallback context; null while on the first choice. */
  get outputNotice(): string | null {
    return this.output.outputNotice;
  }
  set outputNotice(notice: string | null) {
    this.output.outputNotice = notice;
  }
  get keepAliveNode(): AudioNode | null {
    return this.output.keepAlive.node;
  }
  get workletBlobUrl(): string | null {
    return this.output.keepAlive.blobUrl;
  }
  get workletStarted(): boolean {
    return this.output.keepAlive.started;
  }
  get fallbackInterval(): ReturnType<typeof setInterval> | null {
    return this.output.keepAlive.interval;
  }
  get audioState(): AudioContextState {
    return this.ctx ? this.ctx.state : "closed";
  }

  // The sample bank's state.
  get buffers(): Map<KeyCategory, AudioBuffer[]> {
    return this.bank.buffers;
  }
  get mouseBuffers(): Map<MouseSoundKind, AudioBuffer[]> {
    return this.bank.mouseBuffers;
  }

  // The Om loop's state.
  get omLoopAudios(): HTMLAudioElement[] {
    return this.om.audios;
  }
  get omLoopVoices() {
    return this.om.voices;
  }
  get omLoopVariantLoaded() {
    return this.om.variantLoaded;
  }

  init(): Promise<void> {
    return this.output.init();
  }

  _doInit(): Promise<void> {
    return this.output.doInit();
  }

  /** Called (once per change of context) when the engine changes where it plays. */
  onOutputChange(listener: () => void): () => void {
    return this.output.onOutputChange(listener);
  }

  /** A decaying stereo noise tail, generated afresh at every start. */
  createImpulseResponse(seconds: number, decay: number): AudioBuffer {
    return this.output.createImpulseResponse(seconds, decay);
  }

  updateSettings(partial: Partial<AudioSettings>): void {
    this.settings = { ...this.settings, ...partial };
    this.output.applyMix(this.settings);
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
      this.output.fallBackFrom(ctx);
    }
  }

  _startKeepAliveWorklet(): Promise<void> {
    return this.output.keepAlive.start();
  }

  _startFallbackKeepalive(): void {
    this.output.keepAlive.startInterval();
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
    return resolveSoundUrl(path);
  }

  /** Files such as the Om recordings live at the root of the served content. */
  resolvePublicAssetUrl(name: string): string {
    return resolvePublicAssetUrl(name);
  }

  /** Decodes a served file (a pack's, say) into a buffer of this engine's context. */
  decodeUrl(url: string): Promise<AudioBuffer> {
    return this.bank.decodeUrl(url);
  }

  /**
   * Plays key presses, releases and the mouse sounds it has through a pack's choices
   * instead of the category samples; null goes back to the category samples.
   */
  setKeySounds(sounds: PackKeySounds<AudioBuffer> | null): void {
    this.keySounds = sounds;
  }

  loadSound(category: KeyCategory, path: string, index = 0): Promise<void> {
    return this.bank.loadSound(category, path, index);
  }

  loadMouseSound(kind: MouseSoundKind, path: string, index = 0): Promise<void> {
    return this.bank.loadMouseSound(kind, path, index);
  }

  /** A key release: sounds only when the active pack has a release sound for the key. */
  playRelease(code: string): Promise<void> {
    return this.player.playRelease(code);
  }

  play(category: KeyCategory, code?: string): Promise<void> {
    return this.player.play(category, code);
  }

  playFallbackClick(category: KeyCategory | string, code?: string): void {
    this.player.playFallbackClick(category, code);
  }

  playMouse(kind: MouseSoundKind): Promise<void> {
    return this.player.playMouse(kind);
  }

  playMouseFallback(kind: MouseSoundKind): void {
    this.player.playMouseFallback(kind);
  }

  setMuted(muted: boolean): void {
    if (this.muted === muted) return;
    this.muted = muted;
    this.syncOmLoop();
  }

  /** The cue of the mute switch, heard whether muted or not (through the master volume). */
  playCue(muted: boolean): void {
    this.player.playCue(muted);
  }

  /** Brings the Om players in line with the settings and the mute switch. */
  syncOmLoop(): void {
    this.om.sync(this.settings, this.muted);
  }

  startOmLoop(): void {
    this.om.start(this.settings);
  }

  stopOmLoop(): void {
    this.om.stop();
  }
}

export const soundEngine = new SoundEngine();
