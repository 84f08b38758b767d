/**
 * A small stand-in for the Web Audio context that records what the sound
 * engine builds: every node with its connections, parameter values and
 * automation, started sources and oscillators. Enough of the API for the
 * engine; nothing is rendered.
 */
import { vi } from "vitest";

export interface ParamEvent {
  type: "setValueAtTime" | "linearRampToValueAtTime" | "exponentialRampToValueAtTime" | "setTargetAtTime";
  value: number;
  time: number;
}

export class FakeAudioParam {
  readonly events: ParamEvent[] = [];
  constructor(public value: number) {}
  setValueAtTime(value: number, time: number) {
    this.events.push({ type: "setValueAtTime", value, time });
    this.value = value;
    return this;
  }
  linearRampToValueAtTime(value: number, time: number) {
    this.events.push({ type: "linearRampToValueAtTime", value, time });
    return this;
  }
  exponentialRampToValueAtTime(value: number, time: number) {
    this.events.push({ type: "exponentialRampToValueAtTime", value, time });
    return this;
  }
  setTargetAtTime(value: number, time: number) {
    this.events.push({ type: "setTargetAtTime", value, time });
    return this;
  }
  cancelScheduledValues() {
    return this;
  }
}

export class FakeAudioNode {
  readonly connections: FakeAudioNode[] = [];
  constructor(readonly context: FakeAudioContext) {
    context.nodes.push(this);
  }
  connect<T extends FakeAudioNode>(destination: T): T {
    this.connections.push(destination);
    return destination;
  }
  disconnect() {
    this.connections.length = 0;
  }
  /** True when this node feeds `target` directly. */
  feeds(target: FakeAudioNode) {
    return this.connections.includes(target);
  }
}

export class FakeGainNode extends FakeAudioNode {
  readonly gain = new FakeAudioParam(1);
}

export class FakeStereoPannerNode extends FakeAudioNode {
  readonly pan = new FakeAudioParam(0);
}

export class FakeConvolverNode extends FakeAudioNode {
  buffer: FakeAudioBuffer | null = null;
  normalize = true;
}

export class FakeAudioBuffer {
  readonly channels: Float32Array[];
  constructor(
    readonly numberOfChannels: number,
    readonly length: number,
    readonly sampleRate: number,
    /** What the buffer was decoded from, to tell buffers apart in tests. */
    readonly label = "",
  ) {
    this.channels = Array.from({ length: numberOfChannels }, () => new Float32Array(length));
  }
  get duration() {
    return this.length / this.sampleRate;
  }
  getChannelData(channel: number) {
    return this.channels[channel];
  }
}

export class FakeBufferSourceNode extends FakeAudioNode {
  buffer: FakeAudioBuffer | null = null;
  readonly playbackRate = new FakeAudioParam(1);
  loop = false;
  startedAt: number | null = null;
  stoppedAt: number | null = null;
  /** The region asked for at start (seconds), when one was given. */
  offset: number | undefined;
  duration: number | undefined;
  onended: (() => void) | null = null;
  start(when = 0, offset?: number, duration?: number) {
    this.startedAt = when;
    this.offset = offset;
    this.duration = duration;
  }
  stop(when = 0) {
    this.stoppedAt = when;
  }
}

export class FakeOscillatorNode extends FakeAudioNode {
  type: OscillatorType = "sine";
  readonly frequency = new FakeAudioParam(440);
  startedAt: number | null = null;
  stoppedAt: number | null = null;
  start(when = 0) {
    this.startedAt = when;
  }
  stop(when = 0) {
    this.stoppedAt = when;
  }
}

export class FakeWorkletNode extends FakeAudioNode {
  constructor(
    context: FakeAudioContext,
    readonly processorName: string,
  ) {
    super(context);
  }
}

export type ResumeBehaviour = "run" | "stay" | "reject";

export class FakeAudioContext {
  /** Every context made through `FakeAudioContext.factory`, oldest first. */
  static created: FakeAudioContext[] = [];

  /** A context factory for the engine that records the contexts it makes. */
  static factory = (options?: AudioContextOptions) => {
    const ctx = new FakeAudioContext(options);
    FakeAudioContext.created.push(ctx);
    return ctx as unknown as AudioContext;
  };

  readonly nodes: FakeAudioNode[] = [];
  readonly destination: FakeAudioNode;
  readonly sampleRate: number;
  state: AudioContextState = "running";
  currentTime = 0;
  resumeCalls = 0;
  /** What `resume()` does: start running, stay as it is, or fail. */
  resumeBehaviour: ResumeBehaviour = "run";
  /** Decoder used by `decodeAudioData`; replace it to fail or to label buffers. */
  decode: (data: ArrayBuffer) => Promise<FakeAudioBuffer> = async (data) =>
    new FakeAudioBuffer(2, 100, this.sampleRate, new TextDecoder().decode(data));
  /** Worklet modules added, and whether adding one fails. */
  readonly workletModules: string[] = [];
  workletFails = false;
  readonly audioWorklet = {
    addModule: async (url: string) => {
      if (this.workletFails) throw new Error("worklet refused");
      this.workletModules.push(url);
    },
  };
  private readonly stateListeners: Array<() => void> = [];

  constructor(readonly options: AudioContextOptions = {}) {
    this.sampleRate = options.sampleRate ?? 44100;
    this.destination = new FakeAudioNode(this);
  }

  addEventListener(type: string, listener: () => void) {
    if (type === "statechange") this.stateListeners.push(listener);
  }
  removeEventListener() {}

  /** Changes the state as the platform would, telling the listeners. */
  setState(state: AudioContextState) {
    this.state = state;
    for (const listener of this.stateListeners) listener();
  }

  async close() {
    if (this.state !== "closed") this.setState("closed");
  }

  async resume() {
    this.resumeCalls++;
    if (this.resumeBehaviour === "reject") throw new Error("resume refused");
    if (this.resumeBehaviour === "run" && this.state === "suspended") this.setState("running");
  }

  createGain() {
    return new FakeGainNode(this);
  }
  createStereoPanner() {
    return new FakeStereoPannerNode(this);
  }
  createConvolver() {
    return new FakeConvolverNode(this);
  }
  createBufferSource() {
    return new FakeBufferSourceNode(this);
  }
  createOscillator() {
    return new FakeOscillatorNode(this);
  }
  createBuffer(channels: number, length: number, sampleRate: number) {
    return new FakeAudioBuffer(channels, length, sampleRate);
  }
  decodeAudioData(data: ArrayBuffer) {
    return this.decode(data);
  }
  createWorkletNode(name: string) {
    return new FakeWorkletNode(this, name);
  }

  private all<T extends FakeAudioNode>(kind: new (...args: never[]) => T): T[] {
    return this.nodes.filter((node): node is T => node instanceof kind);
  }
  get sources() {
    return this.all(FakeBufferSourceNode);
  }
  get panners() {
    return this.all(FakeStereoPannerNode);
  }
  get gains() {
    return this.all(FakeGainNode);
  }
  get oscillators() {
    return this.all(FakeOscillatorNode);
  }
  get workletNodes() {
    return this.all(FakeWorkletNode);
  }
}

/** Makes Math.random return these values next, then 0.5 forever. */
export function queueRandom(...values: number[]) {
  const queue = [...values];
  return vi.spyOn(Math, "random").mockImplementation(() => (queue.length > 0 ? queue.shift()! : 0.5));
}
