import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, createElement } from "react";
import { createRoot, type Root } from "react-dom/client";
import { nativeAudioContextFactory } from "../native/nativeAudioContextFactory";
import type { NativeAudioContext } from "../native/NativeAudioContext";
import { FALLBACK_START_MS, NO_SOUND_NOTICE, NO_SOUND_SERVER_NOTICE, SoundEngine } from "./SoundEngine";
import { HostKeySounds } from "../keySounds/hostKeySounds";
import { useOutputNotice } from "../output/useOutputNotice";
import { FakeAudioContext, type FakeGainNode, type ResumeBehaviour } from "../../testing/FakeAudioContext";
import { FakeNativeHost } from "../../testing/FakeNativeHost";

// The desktop case: the host's native output first, the web view's audio when it cannot run.
let host: FakeNativeHost;
let natives: NativeAudioContext[];
let webs: FakeAudioContext[];
let engine: SoundEngine;
// How the web view's context answers its start: "run" where it has an output device.
let webStart: ResumeBehaviour;
// Whether the machine has a sound card for the web view to play through.
let soundCard: boolean;

beforeEach(() => {
  vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  vi.stubGlobal("location", new URL("sonitap://app/index.html"));
  vi.stubGlobal(
    "fetch",
    vi.fn(async (url: string) => new Response(url === "/sounds/tabla/alpha.wav" ? "web alpha" : "", { status: 200 })),
  );
  webStart = "run";
  soundCard = true;
  host = new FakeNativeHost();
  host.files = { "/sounds/tabla/alpha.wav": "host alpha" };
  const make = nativeAudioContextFactory(host)!;
  natives = [];
  webs = [];
  engine = new SoundEngine({
    createContext: (options) => {
      const ctx = make(options);
      natives.push(ctx as unknown as NativeAudioContext);
      return ctx;
    },
    createFallbackContext: (options) => {
      const ctx = FakeAudioContext.factory(options);
      const web = ctx as unknown as FakeAudioContext;
      if (webStart !== "run") {
        web.state = "suspended";
        web.resumeBehaviour = webStart;
      }
      webs.push(web);
      return ctx;
    },
    fallbackAudible: async () => soundCard,
  });
});

afterEach(async () => {
  await Promise.all(natives.map((ctx) => ctx.close().catch(() => {})));
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

/** The sound server comes back: the host starts its output and says so. */
async function serverReturns() {
  host.outputAvailable = true;
  host.state = "running";
  natives[0].applyState({ state: "running" });
  await settle();
}

/** Starts the engine as the page does: init, the first gesture, the active profile's samples. */
async function start() {
  await engine.init();
  await engine.markUserGestureReceived();
  await engine.loadSound("alpha", "tabla/alpha.wav");
  await settle();
}

describe("without a sound server", () => {
  it("plays through the web view, says so, and goes back to the host's output when it returns", async () => {
    host.outputAvailable = false;
    const changes = vi.fn();
    engine.onOutputChange(changes);
    await start();

    expect(webs).toHaveLength(1);
    expect(engine.ctx).toBe(webs[0]);
    expect(engine.outputNotice).toBe(NO_SOUND_SERVER_NOTICE);
    expect(changes).toHaveBeenCalled();
    // The graph is rebuilt on the web context at the current settings, and the profile's
    // sample is decoded there: a key sounds through the web view's master.
    const web = webs[0];
    engine.updateSettings({ volume: 0.4, stereoSpread: false });
    expect((engine.gainNode as unknown as FakeGainNode).gain.value).toBe(0.4);
    await engine.play("alpha", "KeyA");
    expect(web.sources.at(-1)?.buffer).toBeTruthy();
    expect(web.sources.at(-1)!.feeds(engine.gainNode as unknown as FakeGainNode)).toBe(true);

    await serverReturns();
    expect(engine.ctx).toBe(natives[0]);
    expect(engine.outputNotice).toBeNull();
    expect(web.state).toBe("closed");
    // The sample is the host's own again, and the key plays through the host's master.
    expect(host.received.filter((m) => m.startsWith("load ")).length).toBe(1);
    const before = host.graph.sources.length;
    await engine.play("alpha", "KeyA");
    expect(host.graph.sources.length).toBe(before + 1);
  });

  it("falls back when the output drops out while playing, and not when it runs", async () => {
    await start();
    expect(engine.ctx).toBe(natives[0]);
    expect(webs).toHaveLength(0);
    expect(engine.outputNotice).toBeNull();

    host.outputAvailable = false;
    host.state = "suspended";
    natives[0].applyState({ state: "suspended" }); // the host's "suspended" event
    await settle();
    expect(engine.ctx).toBe(webs[0]);
    expect(engine.outputNotice).toBe(NO_SOUND_SERVER_NOTICE);
  });

  // Without a sound device the web view's context cannot start either: its start is refused
  // or never answered. The note then says nothing can be heard, until either output runs.
  it.each<ResumeBehaviour>(["reject", "stay"])(
    "says nothing can be heard when the web view's audio cannot start either (its start: %s)",
    async (behaviour) => {
      host.outputAvailable = false;
      webStart = behaviour;
      vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
      try {
        const started = start();
        await vi.advanceTimersByTimeAsync(FALLBACK_START_MS);
        await started;
      } finally {
        vi.useRealTimers();
      }
      expect(engine.ctx).toBe(webs[0]);
      expect(engine.outputNotice).toBe(NO_SOUND_NOTICE);

      webs[0].setState("running"); // the web view found an output after all
      expect(engine.outputNotice).toBe(NO_SOUND_SERVER_NOTICE);
      webs[0].setState("suspended");
      await serverReturns();
      expect(engine.ctx).toBe(natives[0]);
      expect(engine.outputNotice).toBeNull();
    },
  );

  it("says nothing can be heard when the web view's audio runs without a sound card", async () => {
    host.outputAvailable = false;
    soundCard = false;
    await start();
    expect(engine.ctx).toBe(webs[0]);
    expect(webs[0].state).toBe("running");
    expect(engine.outputNotice).toBe(NO_SOUND_NOTICE);
    webs[0].setState("suspended");
    webs[0].setState("running");
    expect(engine.outputNotice).toBe(NO_SOUND_NOTICE);

    await serverReturns();
    expect(engine.outputNotice).toBeNull();
  });

  it("republishes the host's key table once back on its output", async () => {
    host.outputAvailable = false;
    const keys = new HostKeySounds(engine, 50);
    await start();
    keys.publish();
    await settle();
    expect(host.keySoundTable).toBeNull(); // nothing to hand over while on the web view
    host.outputAvailable = true;
    host.state = "running";
    natives[0].applyState({ state: "running" });
    await settle();
    const bus = (engine.gainNode as unknown as { id: number }).id;
    expect(host.keySoundTable?.startsWith(`keys ${bus} `)).toBe(true);
  });
});

it("shows the reason in the page while it lasts", async () => {
  host.outputAvailable = false;
  const container = document.createElement("div");
  let root: Root | null = null;
  const Notice = () => createElement("span", null, useOutputNotice(engine) ?? "ok");
  await act(async () => {
    root = createRoot(container);
    root.render(createElement(Notice));
  });
  expect(container.textContent).toBe("ok");
  await act(start);
  expect(container.textContent).toBe(NO_SOUND_SERVER_NOTICE);
  host.outputAvailable = true;
  host.state = "running";
  await act(async () => {
    natives[0].applyState({ state: "running" });
    await settle();
  });
  expect(container.textContent).toBe("ok");
  act(() => root!.unmount());
});
