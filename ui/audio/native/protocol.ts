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
