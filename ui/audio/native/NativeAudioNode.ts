import { protocolLine } from "./protocol";
import type { NativeAudioContext } from "./NativeAudioContext";

type Connectable = NativeAudioNode;

/** A node of the host's graph: created, connected and released by command lines. */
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
