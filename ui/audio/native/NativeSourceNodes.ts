/** The nodes that make sound: buffer sources and oscillators, with their shared start and stop. */
import { protocolLine } from "./protocol";
import type { NativeAudioBuffer } from "./NativeAudioBuffer";
import type { NativeAudioContext } from "./NativeAudioContext";
import { NativeAudioNode } from "./NativeAudioNode";
import { MAX_FLOAT, NativeAudioParam } from "./NativeAudioParam";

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
