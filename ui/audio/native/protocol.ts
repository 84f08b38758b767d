/**
 * Wire format of the native audio facility: one text message per batch of graph
 * commands (one command per line, fire-and-forget), or one request that the host
 * answers. Names, argument types and limits are defined once, in audioProtocol.json,
 * which the host's parser and the tests' stand-in host read too.
 */
import protocol from "./audioProtocol.json";

/** Names of the requests the host answers. */
export const AUDIO_REQUESTS: ReadonlySet<string> = new Set(protocol.requests.map((r) => r.name));
/** Names of the commands of a batch. */
export const AUDIO_COMMANDS: ReadonlySet<string> = new Set(protocol.commands.map((c) => c.name));

/** One line of the protocol: a request's or command's name from the table, then its arguments. */
export function protocolLine(name: string, ...args: (string | number)[]): string {
  if (!AUDIO_COMMANDS.has(name) && !AUDIO_REQUESTS.has(name)) throw new Error(`not in the audio protocol: ${name}`);
  return [name, ...args.map((a) => (typeof a === "number" ? num(a) : a))].join(" ");
}

/** One argument of a line, as the definition describes it. */
interface ArgDefinition {
  name: string;
  type: string;
  min?: number;
  max?: number;
  optional?: boolean;
  values?: string[];
  none?: string;
}
interface LineDefinition {
  name: string;
  args: ArgDefinition[];
}

const keyTable = protocol.keyTable as {
  header: LineDefinition;
  lines: LineDefinition[];
  variant: ArgDefinition[];
  sliceFadeSeconds: number;
};

/** A slice cut before its buffer's end fades out over this long (both players). */
export const SLICE_FADE_SECONDS: number = keyTable.sliceFadeSeconds;
/** The line kinds of the key sound table after its header. */
export const KEY_TABLE_LINES: ReadonlySet<string> = new Set(keyTable.lines.map((l) => l.name));

const U32_MAX = 0xffffffff;

/** Whether one word is a valid value of `arg` (the host's parser checks the same). */
function validWord(arg: ArgDefinition, word: string): boolean {
  if (arg.none !== undefined && word === arg.none) return true;
  switch (arg.type) {
    case "name":
      return word.length > 0 && !/\s/.test(word);
    case "word":
      return arg.values?.includes(word) ?? false;
    case "id": {
      if (!/^\d+$/.test(word)) return false;
      const v = Number(word);
      return v >= (arg.min ?? 0) && v <= (arg.max ?? U32_MAX);
    }
    case "number": {
      const v = word === "Infinity" ? Infinity : /^-?[\d.]+(e[-+]?\d+)?$/i.test(word) ? Number(word) : NaN;
      return !Number.isNaN(v) && v >= (arg.min ?? -Infinity) && v <= (arg.max ?? Infinity);
    }
  }
  return false;
}

/** Whether one variant ("BUF", "BUF:OFFSET", "BUF:OFFSET:DURATION") is valid. */
function validVariant(item: string): boolean {
  const fields = item.split(":");
  if (fields.length > keyTable.variant.length) return false;
  return keyTable.variant.every((arg, i) => (i < fields.length ? validWord(arg, fields[i]) : arg.optional === true));
}

/** Why one line of a key sound table breaks its definition, or null when it is valid. */
export function keyTableLineError(line: string, header = false): string | null {
  const [name, ...words] = line.split(" ");
  const definition = header ? (keyTable.header.name === name ? keyTable.header : undefined) : keyTable.lines.find((l) => l.name === name);
  if (!definition) return `not a key sound table line: ${name}`;
  for (const [i, arg] of definition.args.entries()) {
    if (arg.type === "variants") {
      const items = words.slice(i);
      if (items.length > (arg.max ?? Infinity) || !items.every(validVariant)) return `${name}: bad ${arg.name}`;
      return null;
    }
    if (i >= words.length || !validWord(arg, words[i])) return `${name}: bad ${arg.name}: ${words[i]}`;
  }
  return words.length > definition.args.length ? `${name}: too many arguments` : null;
}

type TableValue = string | number | null;

/**
 * One line of the key sound table, from its definition: numbers written as the host parses
 * them, null as the argument's "none" word, a variants list as its items. A value outside
 * its limits throws, so the host never sees a table it would refuse.
 */
export function keyTableLine(name: string, ...args: (TableValue | readonly string[])[]): string {
  const words = args.flatMap((a) => (Array.isArray(a) ? a : [a])).map((a) => {
    if (a === null) return "-";
    return typeof a === "number" ? num(a) : (a as string);
  });
  const line = [name, ...words].join(" ");
  const error = keyTableLineError(line, name === keyTable.header.name);
  if (error) throw new Error(`key sound table: ${error}`);
  return line;
}

/** One variant of a sound: the whole buffer, or from `offset` for `duration` seconds. */
export function keyTableVariant(buffer: number, offset?: number, duration?: number): string {
  const fields = [buffer, ...(offset === undefined ? [] : [offset]), ...(duration === undefined ? [] : [duration])];
  return fields.map(num).join(":");
}

import { findHostChannel } from "../../shell/hostChannel";

/** The script-message channel the desktop shell routes to the native audio service. */
export const NATIVE_AUDIO_CHANNEL = "sonitapAudio";

/** Event the host emits when the native output changes state by itself (device lost). */
export const NATIVE_AUDIO_STATE_EVENT = "native-audio-state";

/** Sends one message; the promise settles with the host's answer (null for command batches). */
export interface AudioChannel {
  post(message: string): Promise<unknown>;
}

/** The host's answer to "open", "resume", "suspend", "close" and "time". */
export interface ContextStateReply {
  state: AudioContextState;
  currentTime: number;
  sampleRate: number;
  baseLatency: number;
  outputLatency: number;
}

/** The host's answer to "load" and "decode". */
export interface DecodedBufferReply {
  length: number;
  numberOfChannels: number;
  sampleRate: number;
  duration: number;
}

/** Numbers as the host parses them: shortest round-trip form, "Infinity" spelled out. */
export function num(n: number): string {
  return String(n);
}

const CHUNK = 0x8000;

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode.apply(null, Array.from(bytes.subarray(i, i + CHUNK)));
  }
  return btoa(binary);
}

/** Channels one after another as little-endian float32. */
export function channelsToBase64(channels: Float32Array[]): string {
  const length = channels.length > 0 ? channels[0].length : 0;
  const out = new Uint8Array(channels.length * length * 4);
  const view = new DataView(out.buffer);
  channels.forEach((data, c) => {
    for (let i = 0; i < length; i++) view.setFloat32((c * length + i) * 4, data[i], true);
  });
  return bytesToBase64(out);
}

/** The shell's channel when the page runs inside the desktop shell, otherwise null. */
export function findNativeChannel(scope: unknown = globalThis): AudioChannel | null {
  return findHostChannel(NATIVE_AUDIO_CHANNEL, scope);
}
