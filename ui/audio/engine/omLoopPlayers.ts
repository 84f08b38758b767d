import type { AudioSettings } from "../settings/audioSettings";
import { omLoopFiles, omLoopPlayerVolume, type OmLoopVariant } from "./omLoop";
import { OmLoopVoices } from "./omLoopVoices";
import { fetchAndDecode, resolvePublicAssetUrl } from "./sampleBank";

export type MediaPlayerFactory = (url: string) => HTMLAudioElement;

/**
 * The Om loop: voices on the host's output when the engine plays through it (it reads the
 * recordings itself and loops them without a gap), otherwise the web view's media players.
 */
export class OmLoopPlayers {
  audios: HTMLAudioElement[] = [];
  /** The Om loop played by the host's output instead of media players, when it runs. */
  voices: OmLoopVoices | null = null;
  variantLoaded: OmLoopVariant | null = null;

  constructor(
    private readonly createMediaPlayer: MediaPlayerFactory,
    private readonly hostOutput: () => AudioContext | null,
  ) {}

  /** Brings the players in line with the settings and the mute switch. */
  sync(settings: AudioSettings, muted: boolean): void {
    const { omLoopEnabled, omLoopVariant, omLoopVolume } = settings;
    if (!omLoopEnabled || muted) {
      this.stop();
      return;
    }
    if (this.variantLoaded !== omLoopVariant) this.stop();
    if (this.audios.length === 0 && !this.voices) {
      this.start(settings);
      return;
    }
    const volume = omLoopPlayerVolume(omLoopVolume, omLoopVariant);
    this.voices?.setVolume(volume);
    for (const player of this.audios) {
      player.volume = volume;
      this.requestPlayback(player, "[SoundEngine] Could not continue Om loop playback:");
    }
  }

  start(settings: AudioSettings): void {
    if (this.audios.length > 0 || this.voices) return;
    const variant = settings.omLoopVariant;
    const volume = omLoopPlayerVolume(settings.omLoopVolume, variant);
    const host = this.hostOutput();
    if (host) {
      const load = (file: string) => fetchAndDecode(host, resolvePublicAssetUrl(file));
      this.voices = new OmLoopVoices(host, omLoopFiles(variant), volume, load);
      this.variantLoaded = variant;
      return;
    }
    const players: HTMLAudioElement[] = [];
    for (const file of omLoopFiles(variant)) {
      try {
        const player = this.createMediaPlayer(resolvePublicAssetUrl(file));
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
    this.audios = players;
    this.variantLoaded = variant;
  }

  stop(): void {
    if (this.voices) {
      this.voices.stop();
      this.voices = null;
      this.variantLoaded = null;
    }
    if (this.audios.length === 0) return;
    for (const player of this.audios) {
      try {
        player.pause();
        player.currentTime = 0;
      } catch {
        /* a player that failed to load has nothing to stop */
      }
    }
    this.audios = [];
    this.variantLoaded = null;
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
