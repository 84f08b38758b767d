/**
 * A stand-in for the host's native audio service at the other end of the page's
 * message channel. It reads the text protocol the page sends and rebuilds what the
 * host would render as a FakeAudioContext graph (`graph`), so tests can inspect the
 * nodes, connections, parameter values, automation and start/stop times that reached
 * the host exactly as they inspect the Web Audio stand-in. Times sent relative to
 * "now" become absolute against `graph.currentTime`, the host's clock.
 */
import {
  AUDIO_COMMANDS,
  AUDIO_REQUESTS,
  type AudioChannel,
  type ContextStateReply,
  type DecodedBufferReply,
  keyTableLineError,
} from "../audio/native/protocol";
import {
  FakeAudioBuffer,
  FakeAudioContext,
  FakeAudioNode,
  type FakeAudioParam,
  FakeWorkletNode,
  type ResumeBehaviour,
} from "./FakeAudioContext";


/** Any of the stand-in's nodes, seen through what the protocol can change. */
type HostNode = FakeAudioNode & {
  buffer?: FakeAudioBuffer | null;
  normalize?: boolean;
  loop?: boolean;
  type?: OscillatorType;
  start?(when: number, offset?: number, duration?: number): void;
  stop?(when: number): void;
};

const param = (node: HostNode, name: string) => (node as unknown as Record<string, FakeAudioParam | undefined>)[name];

export class FakeNativeHost implements AudioChannel {
  /** What the host renders. */
  readonly graph = new FakeAudioContext({ sampleRate: 44100 });
  /** Every message received, requests and command batches alike. */
  readonly received: string[] = [];
  /** Served content by path: a body (the decoded buffer's label) or anything else for "no such file". */
  files: Record<string, string | number> = {};
  /** When set, decoding fails with this reason. */
  decodeFailure: string | null = null;
  resumeBehaviour: ResumeBehaviour = "run";
  /** Off: no sound server, so the output cannot start (open stays suspended, resume fails). */
  outputAvailable = true;
  resumeCalls = 0;
  state: AudioContextState = "suspended";
  /** The last key sound table received ("keys" request), or null. */
  keySoundTable: string | null = null;
  /** Whether the host says it plays captured input once it has a table (off: the page plays everything). */
  playsInput = false;

  /** The sound server's devices the host reports; "output" sets `chosen`, and `gone` follows. */
  outputDevices = {
    available: true,
    devices: [] as { name: string; description: string }[],
    chosen: "",
    chosenDescription: "",
    playing: "",
  };

  private readonly nodes = new Map<number, HostNode>();
  private readonly buffers = new Map<number, FakeAudioBuffer>();

  post(message: string): Promise<unknown> {
    this.received.push(message);
    const verb = message.slice(0, message.search(/[ \n]|$/));
    try {
      if (AUDIO_REQUESTS.has(verb)) return Promise.resolve(this.request(verb, message));
      for (const line of message.split("\n")) this.command(line.split(" "));
      return Promise.resolve(null);
    } catch (error) {
      return Promise.reject(error);
    }
  }

  /** A buffer the host holds under `id`, as if decoded from a file whose body is `label`. */
  addBuffer(id: number, label: string, length = 10): FakeAudioBuffer {
    const buffer = new FakeAudioBuffer(2, length, this.graph.sampleRate, label);
    this.buffers.set(id, buffer);
    return buffer;
  }

  buffer(id: number): FakeAudioBuffer | undefined {
    return this.buffers.get(id);
  }

  node(id: number): HostNode | undefined {
    return id === 0 ? this.graph.destination : this.nodes.get(id);
  }

  private stateReply(): ContextStateReply {
    const sampleRate = this.graph.sampleRate;
    return { state: this.state, currentTime: this.graph.currentTime, sampleRate, baseLatency: 128 / sampleRate, outputLatency: 0 };
  }

  private outputsReply() {
    const { available, devices, chosen } = this.outputDevices;
    const gone = available && chosen !== "" && !devices.some((d) => d.name === chosen);
    return { ...this.outputDevices, devices: devices.map((d) => ({ ...d })), gone };
  }

  private request(verb: string, message: string): unknown {
    switch (verb) {
      case "open":
        this.state = this.outputAvailable ? "running" : "suspended";
        return this.stateReply();
      case "resume":
        this.resumeCalls++;
        if (!this.outputAvailable) throw new Error("Unable to start the audio output");
        if (this.resumeBehaviour === "reject") throw new Error("resume refused");
        if (this.resumeBehaviour === "run") this.state = "running";
        return this.stateReply();
      case "suspend":
        this.state = "suspended";
        return this.stateReply();
      case "close":
        this.state = "closed";
        return this.stateReply();
      case "time":
        return this.stateReply();
      case "output":
        this.outputDevices.chosen = message.slice(verb.length).trim();
        return this.outputsReply();
      case "outputs":
        return this.outputsReply();
      case "keys": {
        // Checked line by line against the protocol's definition, as the host's parser does.
        const error = message.split("\n").map((line, i) => keyTableLineError(line, i === 0)).find((e) => e !== null);
        if (error) throw new Error(`key sound table: ${error}`);
        this.keySoundTable = message;
        return { engaged: this.playsInput && this.state === "running" };
      }
    }
    const [, idText, ...rest] = message.split(" ");
    const id = Number(idText);
    const arg = rest.join(" ");
    let label: string;
    if (verb === "load") {
      const body = this.files[arg];
      if (typeof body !== "string") throw new Error("HTTP 404");
      label = body;
    } else {
      label = atob(arg);
    }
    if (this.decodeFailure !== null) throw new Error(`Unable to decode audio data: ${this.decodeFailure}`);
    const buffer = this.addBuffer(id, label, 100);
    const reply: DecodedBufferReply = {
      length: buffer.length,
      numberOfChannels: buffer.numberOfChannels,
      sampleRate: buffer.sampleRate,
      duration: buffer.duration,
    };
    return reply;
  }

  private at(delay: string): number {
    return this.graph.currentTime + Number(delay);
  }

  private command([op, idText, a, b, c, d]: string[]): void {
    // The host ignores what is not in the protocol's table; so does its stand-in.
    if (!AUDIO_COMMANDS.has(op)) return;
    const id = Number(idText);
    const node = this.node(id);
    switch (op) {
      case "create":
        this.nodes.set(id, this.create(a));
        return;
      case "upload":
        this.buffers.set(id, upload(Number(a), Number(b), Number(c), d));
        return;
      case "release-buffer":
        this.buffers.delete(id);
        return;
      case "tone": {
        const length = Math.ceil(Number(d) * this.graph.sampleRate);
        this.buffers.set(id, new FakeAudioBuffer(1, length, this.graph.sampleRate, `tone ${a} ${b} ${c} ${d}`));
        return;
      }
    }
    if (!node) return;
    switch (op) {
      case "connect": {
        const target = this.node(Number(a));
        if (target && !node.feeds(target)) node.connect(target);
        break;
      }
      case "disconnect": {
        if (a === undefined) {
          node.disconnect();
          break;
        }
        const target = this.node(Number(a));
        const index = target ? node.connections.indexOf(target) : -1;
        if (index >= 0) node.connections.splice(index, 1);
        break;
      }
      case "set": {
        const target = param(node, a);
        if (target) target.value = Number(b);
        break;
      }
      case "automate": {
        const target = param(node, a);
        const time = this.at(d);
        if (b === "set") target?.setValueAtTime(Number(c), time);
        if (b === "linear") target?.linearRampToValueAtTime(Number(c), time);
        if (b === "exponential") target?.exponentialRampToValueAtTime(Number(c), time);
        break;
      }
      case "buffer":
        node.buffer = this.buffers.get(Number(a)) ?? null;
        break;
      case "normalize":
        node.normalize = a !== "0";
        break;
      case "waveform":
        node.type = a as OscillatorType;
        break;
      case "loop":
        node.loop = a === "1";
        break;
      case "start":
        // A region (offset, then duration) follows the delay when the page gave one.
        if (b === undefined) node.start?.(this.at(a));
        else node.start?.(this.at(a), Number(b), c === undefined ? undefined : Number(c));
        break;
      case "stop":
        node.stop?.(this.at(a));
        break;
      case "release":
        this.nodes.delete(id);
        break;
    }
  }

  private create(kind: string): HostNode {
    const g = this.graph;
    switch (kind) {
      case "gain":
        return g.createGain();
      case "pan":
        return g.createStereoPanner();
      case "conv":
        return g.createConvolver();
      case "osc":
        return g.createOscillator();
      case "src":
        return g.createBufferSource();
      default:
        return new FakeWorkletNode(g, kind);
    }
  }
}

/** A page-made buffer: little-endian float32, channel after channel. */
function upload(channels: number, length: number, sampleRate: number, base64: string): FakeAudioBuffer {
  const buffer = new FakeAudioBuffer(channels, length, sampleRate);
  const binary = atob(base64);
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  const view = new DataView(bytes.buffer);
  buffer.channels.forEach((data, channel) => {
    for (let i = 0; i < length; i++) data[i] = view.getFloat32((channel * length + i) * 4, true);
  });
  return buffer;
}
