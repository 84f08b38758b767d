import { onHostEvent } from "../../shell/desktopAPI";
import { NativeAudioContext } from "./NativeAudioContext";
import { type AudioChannel, NATIVE_AUDIO_STATE_EVENT, findNativeChannel } from "./protocol";

/**
 * A factory for the host's native audio context when the page runs inside the desktop
 * shell, or null in an ordinary browser (the page then uses its own Web Audio).
 */
export function nativeAudioContextFactory(
  channel: AudioChannel | null = findNativeChannel(),
): ((options: AudioContextOptions) => AudioContext) | null {
  if (!channel) return null;
  return (options) => {
    const ctx = new NativeAudioContext(channel, options);
    // The host tells the page when its output drops out by itself, so the page's own
    // "suspended" handling (asking to resume) takes over.
    const stop = onHostEvent<{ state?: AudioContextState }>(NATIVE_AUDIO_STATE_EVENT, (payload) =>
      ctx.applyState(payload),
    );
    ctx.addEventListener("statechange", () => {
      if (ctx.state === "closed") stop();
    });
    return ctx as unknown as AudioContext;
  };
}
