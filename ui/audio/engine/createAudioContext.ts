import { getDesktopAPI, isDesktopShell } from "../../shell/desktopAPI";
import { nativeAudioContextFactory } from "../native/nativeAudioContextFactory";

/**
 * The one place where the page's audio facility is chosen. The engine only
 * uses the AudioContext operations, so any object offering them with Web
 * Audio semantics can stand in for the browser's own context.
 */
export type AudioContextFactory = (options: AudioContextOptions) => AudioContext;

/**
 * Inside the desktop shell the host's native audio output is used when the
 * host offers it; everywhere else the web view's own Web Audio.
 */
export function createAudioContext(options: AudioContextOptions): AudioContext {
  const native = isDesktopShell() ? nativeAudioContextFactory() : null;
  if (native) return native(options);
  return createWebAudioContext(options);
}

/** The web view's own Web Audio context. */
export function createWebAudioContext(options: AudioContextOptions): AudioContext {
  const scope = globalThis as typeof globalThis & { webkitAudioContext?: typeof AudioContext };
  const Context = scope.AudioContext ?? scope.webkitAudioContext;
  if (!Context) throw new Error("Web Audio is not available on this page");
  return new Context(options);
}

/**
 * What the engine plays through while the first choice cannot run: inside the desktop
 * shell (no sound server for the host) the web view's own audio; elsewhere nothing,
 * since the first choice already is the web view's audio.
 */
export function fallbackAudioContextFactory(): AudioContextFactory | null {
  return isDesktopShell() && nativeAudioContextFactory() ? createWebAudioContext : null;
}

/**
 * Whether the fallback can be heard: without a sound server the web view's audio reaches
 * the speakers only through a sound card of the machine (it runs all the same, into
 * nothing). Where the host cannot tell, it counts as heard.
 */
export async function fallbackAudible(): Promise<boolean> {
  const api = getDesktopAPI();
  if (!api?.getSoundCardPresent) return true;
  return api.getSoundCardPresent().catch(() => true);
}

/** A context that builds its own worklet nodes (facilities other than the browser's). */
type WorkletNodeFactoryContext = BaseAudioContext & { createWorkletNode?: (name: string) => AudioNode };

/** Creates a node of a registered worklet processor on the given context. */
export function createAudioWorkletNode(ctx: BaseAudioContext, name: string): AudioNode {
  const own = (ctx as WorkletNodeFactoryContext).createWorkletNode;
  if (typeof own === "function") return own.call(ctx, name);
  if (typeof AudioWorkletNode === "undefined") throw new Error("AudioWorkletNode is not supported");
  return new AudioWorkletNode(ctx, name);
}
