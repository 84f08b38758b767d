/** The small processing nodes: gain, stereo panner and convolver. */
import { protocolLine } from "./protocol";
import type { NativeAudioBuffer } from "./NativeAudioBuffer";
import type { NativeAudioContext } from "./NativeAudioContext";
import { NativeAudioNode } from "./NativeAudioNode";
import { MAX_FLOAT, NativeAudioParam } from "./NativeAudioParam";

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
