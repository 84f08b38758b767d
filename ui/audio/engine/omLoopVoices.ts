/**
 * The Om loop played inside an audio context (the host's output) instead of by the web
 * view's media players: one looping source per recording, each through its own gain at
 * the player volume, straight to the output (outside the master volume and the reverb,
 * as the media players are).
 */
export type OmBufferLoader = (file: string) => Promise<AudioBuffer>;

interface Voice {
  source: AudioBufferSourceNode;
  gain: GainNode;
}

export class OmLoopVoices {
  private voices: Voice[] = [];
  private volume: number;
  private stopped = false;

  /** Starts decoding `files` and plays each as soon as it is ready, at `volume`. */
  constructor(
    private readonly ctx: AudioContext,
    files: readonly string[],
    volume: number,
    load: OmBufferLoader,
  ) {
    this.volume = volume;
    for (const file of files) void this.startOne(file, load);
  }

  private async startOne(file: string, load: OmBufferLoader): Promise<void> {
    let buffer: AudioBuffer;
    try {
      buffer = await load(file);
    } catch (error) {
      console.warn(`[SoundEngine] Failed to load Om loop from /${file}`, error);
      return;
    }
    if (this.stopped) return;
    try {
      const gain = this.ctx.createGain();
      gain.gain.value = this.volume;
      gain.connect(this.ctx.destination);
      const source = this.ctx.createBufferSource();
      source.buffer = buffer;
      source.loop = true;
      source.connect(gain);
      source.start();
      this.voices.push({ source, gain });
    } catch (error) {
      console.warn("[SoundEngine] Could not start Om loop playback:", error);
    }
  }

  setVolume(volume: number): void {
    this.volume = volume;
    for (const voice of this.voices) voice.gain.gain.value = volume;
  }

  /** Ends every recording at once; recordings still loading never start. */
  stop(): void {
    this.stopped = true;
    for (const { source, gain } of this.voices) {
      try {
        source.stop();
      } catch {
        /* already ended */
      }
      source.disconnect();
      gain.disconnect();
    }
    this.voices = [];
  }
}
