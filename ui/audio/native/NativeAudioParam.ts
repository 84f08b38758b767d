import { protocolLine } from "./protocol";
import type { NativeAudioNode } from "./NativeAudioNode";

/** The largest float the host's parameters hold: the range of an unbounded parameter. */
export const MAX_FLOAT = 3.4028234663852886e38;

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
