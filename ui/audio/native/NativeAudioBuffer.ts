import { channelsToBase64, protocolLine } from "./protocol";
import type { Held, NativeAudioContext } from "./NativeAudioContext";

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
