import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../testing/fakeBridge";
import { createAudioContext } from "./createAudioContext";
import { NativeAudioContext } from "../native/NativeAudioContext";

class PageAudioContext {
  constructor(readonly options: AudioContextOptions) {}
}

let bridge: FakeBridge | undefined;
afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
});

describe("audio facility choice", () => {
  const options = { latencyHint: "interactive", sampleRate: 44100 } as const;

  it("uses the web view's Web Audio outside the shell, even if a native channel is visible", () => {
    vi.stubGlobal("AudioContext", PageAudioContext);
    vi.stubGlobal("webkit", { messageHandlers: { sonitapAudio: { postMessage: async () => null } } });
    const ctx = createAudioContext(options) as unknown as PageAudioContext;
    expect(ctx).toBeInstanceOf(PageAudioContext);
    expect(ctx.options).toEqual(options);
  });

  it("uses the host's native output inside the shell when the host offers it, Web Audio otherwise", () => {
    vi.stubGlobal("AudioContext", PageAudioContext);
    bridge = installFakeBridge();
    expect(createAudioContext(options)).toBeInstanceOf(PageAudioContext);
    vi.stubGlobal("webkit", { messageHandlers: { sonitapAudio: { postMessage: async () => null } } });
    expect(createAudioContext(options)).toBeInstanceOf(NativeAudioContext);
  });
});
