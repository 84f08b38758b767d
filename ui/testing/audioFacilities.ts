/**
 * The two audio facilities the sound engine runs on, behind one test interface: the
 * web view's Web Audio (played by FakeAudioContext) and the host's native output (the
 * real NativeAudioContext talking to a FakeNativeHost). Either way, what the engine
 * built is inspected as a FakeAudioContext graph, so one test body checks both.
 */
import { afterEach, vi } from "vitest";
import type { AudioContextFactory } from "../audio/engine/createAudioContext";
import { nativeAudioContextFactory } from "../audio/native/nativeAudioContextFactory";
import { NativeAudioBuffer } from "../audio/native/NativeAudioBuffer";
import type { NativeAudioContext } from "../audio/native/NativeAudioContext";
import { FakeAudioBuffer, FakeAudioContext, type FakeAudioNode, type ResumeBehaviour } from "./FakeAudioContext";
import { FakeNativeHost } from "./FakeNativeHost";

export interface AudioFacility {
  /** The engine's `createContext` option. */
  readonly createContext: AudioContextFactory;
  /** Options of every context made, oldest first. */
  readonly options: AudioContextOptions[];
  readonly contextCount: number;
  /** What is rendered, with everything the page has sent so far applied. */
  readonly graph: FakeAudioContext;
  /** The rendered counterpart of one of the engine's nodes. */
  node<T extends FakeAudioNode>(node: AudioNode | null): T;
  /** A decoded sample, told apart by its label. */
  buffer(label: string): AudioBuffer;
  labelOf(buffer: AudioBuffer): string;
  /** Changes the context's state as the platform would; `announce` fires "statechange". */
  setState(state: AudioContextState, announce?: boolean): void;
  /** What the next resume requests do. */
  resumeBehaviour: ResumeBehaviour;
  readonly resumeCalls: number;
  /** Serves files: a body decodes to a buffer labelled with it, a number is an HTTP status. */
  serve(files: Record<string, string | number>): void;
  failDecoding(reason: string): void;
  /** Whether a failed fetch's own status reaches the page (the host knows only "no such file"). */
  readonly reportsStatus: boolean;
}

function stubFetch(files: Record<string, string | number>) {
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string) => {
      const body = files[url];
      return typeof body === "number" ? new Response("", { status: body }) : new Response(body ?? "<html>");
    }),
  );
}

export function webAudioFacility(): AudioFacility {
  const contexts: FakeAudioContext[] = [];
  const first = () => contexts[0];
  return {
    createContext: (options) => {
      const ctx = FakeAudioContext.factory(options);
      contexts.push(ctx as unknown as FakeAudioContext);
      return ctx;
    },
    get options() {
      return contexts.map((c) => c.options);
    },
    get contextCount() {
      return contexts.length;
    },
    get graph() {
      return first();
    },
    node: <T extends FakeAudioNode>(node: AudioNode | null) => node as unknown as T,
    buffer: (label) => new FakeAudioBuffer(2, 10, 44100, label) as unknown as AudioBuffer,
    labelOf: (buffer) => (buffer as unknown as FakeAudioBuffer).label,
    setState(state, announce = false) {
      if (announce) first().setState(state);
      else first().state = state;
    },
    get resumeBehaviour() {
      return first().resumeBehaviour;
    },
    set resumeBehaviour(behaviour) {
      first().resumeBehaviour = behaviour;
    },
    get resumeCalls() {
      return first().resumeCalls;
    },
    serve: stubFetch,
    failDecoding(reason) {
      first().decode = async () => {
        throw new Error(reason);
      };
    },
    reportsStatus: true,
  };
}

/** Native contexts made by the facilities: each test closes its own, with their timers. */
const openNative: NativeAudioContext[] = [];
afterEach(async () => {
  await Promise.all(openNative.splice(0).map((ctx) => ctx.close().catch(() => {})));
});

export function nativeFacility(): AudioFacility {
  // Pages of the shell's own content: the host reads their samples from its table.
  vi.stubGlobal("location", new URL("sonitap://app/index.html"));
  const host = new FakeNativeHost();
  const make = nativeAudioContextFactory(host)!;
  const contexts: NativeAudioContext[] = [];
  const options: AudioContextOptions[] = [];
  const first = () => contexts[0];
  return {
    createContext: (opts) => {
      options.push(opts);
      const ctx = make(opts);
      contexts.push(ctx as unknown as NativeAudioContext);
      openNative.push(ctx as unknown as NativeAudioContext);
      return ctx;
    },
    options,
    get contextCount() {
      return contexts.length;
    },
    get graph() {
      // Commands leave the page at the end of the task; deliver them now.
      for (const ctx of contexts) (ctx as unknown as { flush(): void }).flush();
      return host.graph;
    },
    node: <T extends FakeAudioNode>(node: AudioNode | null) => host.node((node as unknown as { id: number }).id) as T,
    buffer(label) {
      const id = first().newId();
      host.addBuffer(id, label);
      return new NativeAudioBuffer(2, 10, 44100, id) as unknown as AudioBuffer;
    },
    labelOf: (buffer) => host.buffer((buffer as unknown as NativeAudioBuffer).hostIdFor(first()))!.label,
    setState(state, announce = false) {
      host.state = state;
      if (announce) first().applyState({ state });
      else (first() as unknown as { contextState: AudioContextState }).contextState = state;
    },
    get resumeBehaviour() {
      return host.resumeBehaviour;
    },
    set resumeBehaviour(behaviour) {
      host.resumeBehaviour = behaviour;
    },
    get resumeCalls() {
      return host.resumeCalls;
    },
    serve(files) {
      host.files = files;
      // Samples are read by the host from its own table: the page must not fetch them.
      vi.stubGlobal(
        "fetch",
        vi.fn(async () => {
          throw new Error("fetched through the page");
        }),
      );
    },
    failDecoding(reason) {
      host.decodeFailure = reason;
    },
    reportsStatus: false,
  };
}

/** Table for `describe.each`: run the same cases over both facilities. */
export const AUDIO_FACILITIES = [
  { name: "Web Audio", create: webAudioFacility },
  { name: "native output", create: nativeFacility },
] as const;
