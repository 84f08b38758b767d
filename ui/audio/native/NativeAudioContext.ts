import {
  type AudioChannel,
  type ContextStateReply,
  type DecodedBufferReply,
  bytesToBase64,
  channelsToBase64,
  protocolLine,
} from "./protocol";
import { SHELL_PROTOCOL } from "../../shell/desktopAPI";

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

/**
 * Sample data. Buffers decoded by the host live there only (their samples never cross
 * into the page); buffers made by the page are sent when a node first needs them.
 */
export class NativeAudioBuffer {
  readonly duration: number;
  private channels: Float32Array[] | null = null;
  private touched = false;
  private held: Held | null = null;

  /** `hostId` is set for buffers the host decoded: their samples stay in the host. */
  constructor(
    readonly numberOfChannels: number,
    readonly length: number,
    readonly sampleRate: number,
    private hostId: number | null,
  ) {
    this.duration = length / sampleRate;
    this.fromHost = hostId !== null;
  }

  private readonly fromHost: boolean;

  /** The page's copy of a channel. Buffers decoded by the host have none and read as silence. */
  getChannelData(channel: number): Float32Array {
    if (channel < 0 || channel >= this.numberOfChannels) throw new DOMException("Bad channel index", "IndexSizeError");
    this.touched = true;
    this.channels ??= Array.from({ length: this.numberOfChannels }, () => new Float32Array(this.length));
    return this.channels[channel];
  }

  copyToChannel(source: Float32Array, channel: number, offset = 0): void {
    this.getChannelData(channel).set(source.subarray(0, Math.max(0, this.length - offset)), offset);
  }

  copyFromChannel(destination: Float32Array, channel: number, offset = 0): void {
    const data = this.getChannelData(channel);
    destination.set(data.subarray(offset, offset + destination.length));
  }

  /** The host's id for the current contents; page-made contents are sent when new or touched. */
  hostIdFor(ctx: NativeAudioContext): number {
    if (this.hostId !== null && (this.fromHost || !this.touched)) return this.hostId;
    const id = ctx.newId();
    const channels = this.channels ?? Array.from({ length: this.numberOfChannels }, () => new Float32Array(this.length));
    ctx.send(protocolLine("upload", id, this.numberOfChannels, this.length, this.sampleRate, channelsToBase64(channels)));
    if (this.held) {
      ctx.send(this.held.line);
      this.held.line = protocolLine("release-buffer", id);
    } else {
      this.held = { line: protocolLine("release-buffer", id) };
      ctx.track(this, this.held);
    }
    this.hostId = id;
    this.touched = false;
    return id;
  }
}

type Connectable = NativeAudioNode;

export class NativeAudioNode extends EventTarget {
  readonly id: number;
  channelCount = 2;
  channelCountMode: ChannelCountMode = "max";
  channelInterpretation: ChannelInterpretation = "speakers";

  constructor(
    readonly context: NativeAudioContext,
    kind: string | null,
    readonly numberOfInputs: number,
    readonly numberOfOutputs: number,
  ) {
    super();
    this.id = kind === null ? 0 : context.newId();
    if (kind !== null) {
      context.send(protocolLine("create", this.id, kind));
      context.track(this, { line: protocolLine("release", this.id) });
    }
  }

  connect<T extends Connectable>(destination: T, _output?: number, _input?: number): T {
    if (!(destination instanceof NativeAudioNode)) {
      throw new DOMException("Only node-to-node connections are supported", "NotSupportedError");
    }
    if (destination.context !== this.context) throw new DOMException("Nodes of another context", "InvalidAccessError");
    this.context.send(protocolLine("connect", this.id, destination.id));
    return destination;
  }

  disconnect(destination?: Connectable | number): void {
    if (destination instanceof NativeAudioNode) this.context.send(protocolLine("disconnect", this.id, destination.id));
    else this.context.send(protocolLine("disconnect", this.id));
  }
}

export class NativeAudioDestinationNode extends NativeAudioNode {
  readonly maxChannelCount = 2;
  constructor(context: NativeAudioContext) {
    super(context, null, 1, 0);
  }
}

/** An a-rate or k-rate parameter; automation is rendered by the host. */
export class NativeAudioParam {
  private current: number;

  constructor(
    private readonly node: NativeAudioNode,
    private readonly name: string,
    readonly defaultValue: number,
    readonly minValue: number,
    readonly maxValue: number,
  ) {
    this.current = defaultValue;
  }

  get value(): number {
    return this.current;
  }

  set value(v: number) {
    if (!Number.isFinite(v)) throw new TypeError("The value must be finite");
    this.current = Math.min(this.maxValue, Math.max(this.minValue, v));
    this.node.context.send(protocolLine("set", this.node.id, this.name, v));
  }

  setValueAtTime(value: number, startTime: number): this {
    return this.automate("set", value, startTime);
  }

  linearRampToValueAtTime(value: number, endTime: number): this {
    return this.automate("linear", value, endTime);
  }

  exponentialRampToValueAtTime(value: number, endTime: number): this {
    if (value === 0) throw new RangeError("An exponential ramp cannot reach 0");
    return this.automate("exponential", value, endTime);
  }

  cancelScheduledValues(cancelTime: number): this {
    this.node.context.send(protocolLine("cancel", this.node.id, this.name, this.node.context.delay(cancelTime)));
    return this;
  }

  private automate(kind: string, value: number, time: number): this {
    if (!Number.isFinite(value)) throw new TypeError("The value must be finite");
    const delay = this.node.context.delay(time);
    this.current = value;
    this.node.context.send(protocolLine("automate", this.node.id, this.name, kind, value, delay));
    return this;
  }
}

const MAX_FLOAT = 3.4028234663852886e38;

export class NativeGainNode extends NativeAudioNode {
  readonly gain: NativeAudioParam;
  constructor(context: NativeAudioContext) {
    super(context, "gain", 1, 1);
    this.gain = new NativeAudioParam(this, "gain", 1, -MAX_FLOAT, MAX_FLOAT);
  }
}

export class NativeStereoPannerNode extends NativeAudioNode {
  readonly pan: NativeAudioParam;
  constructor(context: NativeAudioContext) {
    super(context, "pan", 1, 1);
    this.channelCountMode = "clamped-max";
    this.pan = new NativeAudioParam(this, "pan", 0, -1, 1);
  }
}

export class NativeConvolverNode extends NativeAudioNode {
  private response: NativeAudioBuffer | null = null;
  private normalizeResponse = true;

  constructor(context: NativeAudioContext) {
    super(context, "conv", 1, 1);
    this.channelCountMode = "clamped-max";
  }

  get normalize(): boolean {
    return this.normalizeResponse;
  }

  set normalize(on: boolean) {
    this.normalizeResponse = Boolean(on);
    this.context.send(protocolLine("normalize", this.id, on ? 1 : 0));
  }

  get buffer(): NativeAudioBuffer | null {
    return this.response;
  }

  set buffer(buffer: NativeAudioBuffer | null) {
    if (buffer && buffer.sampleRate !== this.context.sampleRate) {
      throw new DOMException("The response must be at the context's rate", "NotSupportedError");
    }
    this.response = buffer;
    this.context.send(protocolLine("buffer", this.id, buffer ? buffer.hostIdFor(this.context) : 0));
  }
}

/** Start/stop bookkeeping shared by buffer sources and oscillators. */
abstract class NativeScheduledSourceNode extends NativeAudioNode {
  onended: ((this: NativeScheduledSourceNode, ev: Event) => unknown) | null = null;
  private started = false;
  private endTimer: ReturnType<typeof setTimeout> | null = null;
  private startDelay = 0;
  private stopDelay = Infinity;

  protected startSource(when: number, extra: number[]): void {
    if (this.started) throw new DOMException("start() may be called only once", "InvalidStateError");
    this.started = true;
    this.startDelay = this.context.delay(when);
    this.beforeStart();
    this.context.send(protocolLine("start", this.id, this.startDelay, ...extra));
    this.armEnded();
  }

  stop(when = 0): void {
    if (!this.started) throw new DOMException("stop() before start()", "InvalidStateError");
    this.stopDelay = this.context.delay(when);
    this.context.send(protocolLine("stop", this.id, this.stopDelay));
    this.armEnded();
  }

  protected beforeStart(): void {}

  /** Seconds of sound after the start, when it ends by itself; Infinity otherwise. */
  protected abstract naturalLength(): number;

  /** The ended event follows the host's schedule; the sound itself never waits for it. */
  private armEnded(): void {
    if (this.endTimer !== null) this.context.cancel(this.endTimer);
    const end = Math.min(this.stopDelay, this.startDelay + this.naturalLength());
    if (!Number.isFinite(end) || this.context.state === "closed") return;
    this.endTimer = this.context.later(() => {
      this.endTimer = null;
      const event = new Event("ended");
      this.dispatchEvent(event);
      this.onended?.call(this, event);
    }, end * 1000);
  }
}

export class NativeAudioBufferSourceNode extends NativeScheduledSourceNode {
  readonly playbackRate: NativeAudioParam;
  readonly detune: NativeAudioParam;
  loop = false;
  loopStart = 0;
  loopEnd = 0;
  private source: NativeAudioBuffer | null = null;
  private offset = 0;
  private duration = Infinity;

  constructor(context: NativeAudioContext) {
    super(context, "src", 0, 1);
    this.playbackRate = new NativeAudioParam(this, "playbackRate", 1, -MAX_FLOAT, MAX_FLOAT);
    this.detune = new NativeAudioParam(this, "detune", 0, -MAX_FLOAT, MAX_FLOAT);
  }

  get buffer(): NativeAudioBuffer | null {
    return this.source;
  }

  set buffer(buffer: NativeAudioBuffer | null) {
    if (this.source && buffer) throw new DOMException("The buffer can be set only once", "InvalidStateError");
    this.source = buffer;
  }

  start(when = 0, offset?: number, duration?: number): void {
    this.offset = offset ?? 0;
    this.duration = duration ?? Infinity;
    const extra = duration !== undefined ? [this.offset, duration] : offset !== undefined ? [this.offset] : [];
    this.startSource(when, extra);
  }

  protected beforeStart(): void {
    // The contents are taken when the sound starts, as Web Audio does. A loop repeats the
    // whole buffer (loopStart and loopEnd are not carried over).
    if (this.source) this.context.send(protocolLine("buffer", this.id, this.source.hostIdFor(this.context)));
    if (this.loop) this.context.send(protocolLine("loop", this.id, 1));
  }

  protected naturalLength(): number {
    if (!this.source) return 0;
    if (this.loop) return Infinity;
    const rate = Math.abs(this.playbackRate.value * 2 ** (this.detune.value / 1200));
    const remaining = Math.min(Math.max(0, this.source.duration - this.offset), this.duration);
    return rate > 0 ? remaining / rate : Infinity;
  }
}

const WAVEFORMS: readonly OscillatorType[] = ["sine", "square", "sawtooth", "triangle"];

export class NativeOscillatorNode extends NativeScheduledSourceNode {
  readonly frequency: NativeAudioParam;
  readonly detune: NativeAudioParam;
  private waveform: OscillatorType = "sine";

  constructor(context: NativeAudioContext) {
    super(context, "osc", 0, 1);
    this.frequency = new NativeAudioParam(this, "frequency", 440, -context.sampleRate / 2, context.sampleRate / 2);
    this.detune = new NativeAudioParam(this, "detune", 0, -153600, 153600);
  }

  get type(): OscillatorType {
    return this.waveform;
  }

  set type(type: OscillatorType) {
    if (type === "custom") throw new DOMException("Custom waveforms are not supported", "InvalidStateError");
    if (!WAVEFORMS.includes(type)) return; // an unknown enum value is ignored, as in Web Audio
    this.waveform = type;
    this.context.send(protocolLine("waveform", this.id, type));
  }

  start(when = 0): void {
    this.startSource(when, []);
  }

  setPeriodicWave(_wave: unknown): void {
    throw new DOMException("Custom waveforms are not supported", "NotSupportedError");
  }

  protected naturalLength(): number {
    return Infinity;
  }
}
