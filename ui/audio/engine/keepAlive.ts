import { createAudioWorkletNode } from "./createAudioContext";

const KEEP_ALIVE_PROCESSOR = "silent-keep-alive";
const FALLBACK_KEEPALIVE_PERIOD_MS = 4000;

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

/**
 * Keeps the current context's output awake: a silent worklet node, or where worklets are
 * refused, a silent one-sample blip every few seconds.
 */
export class KeepAlive {
  node: AudioNode | null = null;
  blobUrl: string | null = null;
  started = false;
  interval: ReturnType<typeof setInterval> | null = null;
  // Gestures arrive with every key press; while one attempt to start the
  // keep-alive node is under way, later gestures join it instead of adding
  // a second node.
  private attempt: Promise<void> | null = null;

  constructor(private readonly current: () => AudioContext | null) {}

  /** A new context: its node is yet to be started. */
  reset(): void {
    this.node = null;
    this.started = false;
  }

  start(): Promise<void> {
    const ctx = this.current();
    if (this.started || !ctx) return Promise.resolve();
    if (!this.attempt) {
      this.attempt = this.tryWorklet(ctx).finally(() => {
        this.attempt = null;
      });
    }
    return this.attempt;
  }

  private async tryWorklet(ctx: AudioContext): Promise<void> {
    try {
      if (!this.blobUrl) {
        const module = new Blob([KEEP_ALIVE_PROCESSOR_SOURCE], { type: "application/javascript" });
        this.blobUrl = URL.createObjectURL(module);
      }
      await ctx.audioWorklet.addModule(this.blobUrl);
      const node = createAudioWorkletNode(ctx, KEEP_ALIVE_PROCESSOR);
      node.connect(ctx.destination);
      this.node = node;
      this.started = true;
      console.log("[SoundEngine] ✅ Keepalive worklet active");
    } catch (error) {
      console.warn("[SoundEngine] AudioWorklet unavailable, using setInterval fallback:", error);
      this.startInterval();
    }
  }

  startInterval(): void {
    if (this.interval) return;
    console.log("[SoundEngine] Starting fallback keepalive interval");
    this.interval = setInterval(() => {
      const ctx = this.current();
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
}
