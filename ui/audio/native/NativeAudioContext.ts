import {
  type AudioChannel,
  type ContextStateReply,
  type DecodedBufferReply,
  bytesToBase64,
  protocolLine,
} from "./protocol";
import { SHELL_PROTOCOL } from "../../shell/desktopAPI";
import { NativeAudioBuffer } from "./NativeAudioBuffer";
import { NativeAudioDestinationNode, NativeAudioNode } from "./NativeAudioNode";
import { NativeConvolverNode, NativeGainNode, NativeStereoPannerNode } from "./NativeEffectNodes";
import { NativeAudioBufferSourceNode, NativeOscillatorNode } from "./NativeSourceNodes";

/**
 * The subset of the Web Audio AudioContext that the sound engine uses, rendered by
 * the host's native audio service. Graph changes made in one task travel as one
 * message at the end of the task and are never waited for; only decoding and state
 * changes wait for the host. Times sent to the host are relative to the context's
 * current time, so a sound asked for "now" starts in the next render step.
 */
export class NativeAudioContext extends EventTarget {
  readonly sampleRate: number;
  readonly destination: NativeAudioDestinationNode;
  readonly audioWorklet = {
    /** The native output needs no keep-alive processor: modules are accepted and ignored. */
    addModule: async (_url: string, _options?: unknown): Promise<void> => {},
  };
  baseLatency: number;
  outputLatency = 0;
  onstatechange: ((this: NativeAudioContext, ev: Event) => unknown) | null = null;

  private contextState: AudioContextState = "suspended";
  private pending: string[] = [];
  private flushQueued = false;
  private nextId = 1; // 0 is the destination
  private clockTime = 0; // context time at clockStamp
  private clockStamp = 0; // performance.now() of the last clock update
  private frozenNow: number | null = null;
  private lastNow = 0;
  private readonly released: FinalizationRegistry<Held> | null;
  private readonly timers = new Set<ReturnType<typeof setTimeout>>();

  constructor(
    private readonly channel: AudioChannel,
    options: AudioContextOptions = {},
    registry: (cleanup: (held: Held) => void) => FinalizationRegistry<Held> | null = defaultRegistry,
  ) {
    super();
    this.sampleRate = options.sampleRate ?? 44100;
    this.baseLatency = 128 / this.sampleRate;
    this.released = registry((held) => this.send(held.line));
    this.destination = new NativeAudioDestinationNode(this);
    this.clockStamp = performance.now();
    this.request("open").then(
      (reply) => this.applyState(reply as ContextStateReply),
      () => {},
    );
  }

  get state(): AudioContextState {
    return this.contextState;
  }

  /** Seconds of rendered audio, estimated between host answers; constant within one task. */
  get currentTime(): number {
    if (this.frozenNow === null) {
      const running = this.contextState === "running";
      const estimate = this.clockTime + (running ? (performance.now() - this.clockStamp) / 1000 : 0);
      this.lastNow = Math.max(this.lastNow, estimate);
      this.frozenNow = this.lastNow;
      queueMicrotask(() => {
        this.frozenNow = null;
      });
    }
    return this.frozenNow;
  }

  resume(): Promise<void> {
    return this.changeState("resume");
  }

  suspend(): Promise<void> {
    return this.changeState("suspend");
  }

  close(): Promise<void> {
    // A closed context announces nothing more: no ended event may outlive it.
    this.clearTimers();
    return this.changeState("close");
  }

  createGain(): NativeGainNode {
    return new NativeGainNode(this);
  }

  createStereoPanner(): NativeStereoPannerNode {
    return new NativeStereoPannerNode(this);
  }

  createConvolver(): NativeConvolverNode {
    return new NativeConvolverNode(this);
  }

  createOscillator(): NativeOscillatorNode {
    return new NativeOscillatorNode(this);
  }

  createBufferSource(): NativeAudioBufferSourceNode {
    return new NativeAudioBufferSourceNode(this);
  }

  /** A silent stand-in for a worklet node: the native output keeps itself alive. */
  createWorkletNode(_name: string): NativeAudioNode {
    return new NativeAudioNode(this, "sink", 1, 1);
  }

  createBuffer(numberOfChannels: number, length: number, sampleRate: number): NativeAudioBuffer {
    if (!(numberOfChannels >= 1 && numberOfChannels <= 32)) throw new DOMException("Bad channel count", "NotSupportedError");
    if (!(length >= 1)) throw new DOMException("Bad buffer length", "NotSupportedError");
    if (!(sampleRate >= 3000 && sampleRate <= 768000)) throw new DOMException("Bad sample rate", "NotSupportedError");
    return new NativeAudioBuffer(numberOfChannels, Math.floor(length), sampleRate, null);
  }

  /** Decodes WAV, FLAC, Ogg or MPEG audio bytes (recognised by content) into a buffer at the context rate. */
  decodeAudioData(
    data: ArrayBuffer,
    success?: ((buffer: NativeAudioBuffer) => void) | null,
    failure?: ((error: DOMException) => void) | null,
  ): Promise<NativeAudioBuffer> {
    const id = this.newId();
    const bytes = new Uint8Array(data);
    return this.settleDecode(id, this.request(protocolLine("decode", id, bytesToBase64(bytes))), success, failure);
  }

  /**
   * Decodes a file of the shell's own content by its URL without copying it through the
   * page: the host reads it from its own table. Fails with "HTTP 404" when there is no such
   * file. Anything else (another origin, or the development server, whose files the host
   * does not have) is fetched and decoded as bytes.
   */
  async decodeAudioUrl(url: string): Promise<NativeAudioBuffer> {
    const target = new URL(url, location.href);
    if (target.protocol !== SHELL_PROTOCOL || target.origin !== location.origin) {
      const response = await fetch(target.href);
      if (response.status < 200 || response.status > 299) throw new Error(`HTTP ${response.status}`);
      return this.decodeAudioData(await response.arrayBuffer());
    }
    const id = this.newId();
    const reply = this.request(protocolLine("load", id, decodeURIComponent(target.pathname))).catch((error: unknown) => {
      const message = error instanceof Error ? error.message : String(error);
      throw message.startsWith("HTTP ") ? new Error(message) : new DOMException(message, "EncodingError");
    });
    return this.settleDecode(id, reply, null, null);
  }

  /**
   * Hands the host its key sound table (text of the "keys" request). Resolves with whether
   * the host now plays the input it captures itself; a refused table resolves false.
   */
  async setKeySounds(table: string): Promise<boolean> {
    try {
      const reply = (await this.request(table)) as { engaged?: unknown } | null;
      return reply?.engaged === true;
    } catch {
      return false;
    }
  }

  /**
   * The fallback click rendered once by the host's own nodes: an oscillator through a gain
   * falling exponentially from `peak` to 0.001 over `seconds`. Its samples stay in the host.
   */
  renderTone(type: OscillatorType, frequency: number, peak: number, seconds: number): NativeAudioBuffer {
    const id = this.newId();
    this.send(protocolLine("tone", id, type, frequency, peak, seconds));
    const buffer = new NativeAudioBuffer(1, Math.ceil(seconds * this.sampleRate), this.sampleRate, id);
    this.track(buffer, { line: protocolLine("release-buffer", id) });
    return buffer;
  }

  /** The host's id of a buffer, sending page-made samples first. */
  bufferId(buffer: NativeAudioBuffer): number {
    return buffer.hostIdFor(this);
  }

  // ---- internal: used by the nodes ----

  newId(): number {
    return this.nextId++;
  }

  /** Queues one command line; everything queued in this task goes out together. */
  send(line: string): void {
    if (this.contextState === "closed") return;
    this.pending.push(line);
    if (!this.flushQueued) {
      this.flushQueued = true;
      queueMicrotask(() => this.flush());
    }
  }

  /** Seconds from now to `when` in context time; the past and "0" mean now. */
  delay(when: number): number {
    if (!Number.isFinite(when) || when < 0) throw new RangeError("Time must be a finite non-negative number");
    // Nanosecond rounding keeps "now + 0.03" from travelling as 0.029999999999999995.
    return Math.max(0, Math.round((when - this.currentTime) * 1e9) / 1e9);
  }

  /** Runs `task` after `ms` milliseconds unless the context closes first. */
  later(task: () => void, ms: number): ReturnType<typeof setTimeout> {
    const timer = setTimeout(() => {
      this.timers.delete(timer);
      task();
    }, ms);
    this.timers.add(timer);
    return timer;
  }

  cancel(timer: ReturnType<typeof setTimeout>): void {
    clearTimeout(timer);
    this.timers.delete(timer);
  }

  private clearTimers(): void {
    for (const timer of this.timers) clearTimeout(timer);
    this.timers.clear();
  }

  /** Tells the host when `target` has been garbage-collected; `held.line` may change later. */
  track(target: object, held: Held): void {
    this.released?.register(target, held);
  }

  private flush(): void {
    this.flushQueued = false;
    if (this.pending.length === 0) return;
    const message = this.pending.join("\n");
    this.pending = [];
    this.channel.post(message).catch(() => {});
  }

  private request(message: string): Promise<unknown> {
    this.flush(); // commands queued before a request reach the host before it
    return this.channel.post(message);
  }

  private async changeState(verb: "resume" | "suspend" | "close"): Promise<void> {
    if (this.contextState === "closed") {
      throw new DOMException("The audio context is closed", "InvalidStateError");
    }
    let reply: unknown;
    try {
      reply = await this.request(verb);
    } catch (error) {
      const message = error instanceof Error ? error.message : String(error);
      throw message.startsWith("InvalidStateError") ? new DOMException(message, "InvalidStateError") : new Error(message);
    }
    this.applyState(reply as ContextStateReply);
  }

  /** Takes the host's view of the state and clock, and announces a change. */
  applyState(reply: Partial<ContextStateReply> | null | undefined): void {
    if (!reply) return;
    if (typeof reply.currentTime === "number") {
      this.clockTime = reply.currentTime;
      this.clockStamp = performance.now();
    }
    if (typeof reply.outputLatency === "number") this.outputLatency = reply.outputLatency;
    const state = reply.state;
    if (state && state !== this.contextState) {
      this.contextState = state;
      if (state === "closed") this.clearTimers();
      const event = new Event("statechange");
      this.dispatchEvent(event);
      this.onstatechange?.call(this, event);
    }
  }

  private settleDecode(
    id: number,
    reply: Promise<unknown>,
    success: ((buffer: NativeAudioBuffer) => void) | null | undefined,
    failure: ((error: DOMException) => void) | null | undefined,
  ): Promise<NativeAudioBuffer> {
    return reply.then(
      (value) => {
        const info = value as DecodedBufferReply;
        const buffer = new NativeAudioBuffer(info.numberOfChannels, info.length, info.sampleRate, id);
        this.track(buffer, { line: protocolLine("release-buffer", id) });
        success?.(buffer);
        return buffer;
      },
      (error: unknown) => {
        const failed =
          error instanceof DOMException || (error instanceof Error && error.message.startsWith("HTTP "))
            ? error
            : new DOMException(error instanceof Error ? error.message : String(error), "EncodingError");
        if (failed instanceof DOMException) failure?.(failed);
        throw failed;
      },
    );
  }
}

/** What the host is told when a tracked object is collected. */
export interface Held {
  line: string;
}

function defaultRegistry(cleanup: (held: Held) => void): FinalizationRegistry<Held> | null {
  return typeof FinalizationRegistry === "function" ? new FinalizationRegistry(cleanup) : null;
}
