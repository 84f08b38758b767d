/**
 * Wire format of the native audio facility: one text message per batch of graph
 * commands (one command per line, fire-and-forget), or one request that the host
 * answers ("open", "resume", "suspend", "close", "time", "load", "decode").
 */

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
