import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import type { AudioSettings } from "../settings/audioSettings";
import { KEY_CATEGORIES } from "../keySounds/keyMaps";
import { MOUSE_SOUND_KINDS } from "../keySounds/mouseSounds";
import { SoundEngine } from "./SoundEngine";
import {
  FakeAudioContext,
  FakeBufferSourceNode,
  FakeConvolverNode,
  FakeGainNode,
  queueRandom,
} from "../../testing/FakeAudioContext";
import { FakeMediaPlayer } from "../../testing/FakeMediaPlayer";
import { AUDIO_FACILITIES, type AudioFacility, nativeFacility, webAudioFacility } from "../../testing/audioFacilities";

type ConsoleSpy = MockInstance<(...args: unknown[]) => void>;
let log: ConsoleSpy;
let warn: ConsoleSpy;
// The facility the engine under test runs on; Web Audio unless a block says otherwise.
let facility: AudioFacility;

beforeEach(() => {
  FakeAudioContext.created = [];
  FakeMediaPlayer.reset();
  facility = webAudioFacility();
  log = vi.spyOn(console, "log").mockImplementation(() => {});
  warn = vi.spyOn(console, "warn").mockImplementation(() => {});
});

afterEach(() => {
  vi.useRealTimers();
});

const newEngine = () =>
  new SoundEngine({ createContext: facility.createContext, createMediaPlayer: FakeMediaPlayer.factory });

async function readyEngine(settings: Partial<AudioSettings> = {}) {
  const engine = newEngine();
  await engine.init();
  engine.updateSettings(settings);
  return { engine, ctx: facility.graph, master: facility.node<FakeGainNode>(engine.gainNode) };
}

const lastSource = (ctx: FakeAudioContext) => ctx.sources.at(-1)!;
const messages = (spy: ConsoleSpy) => spy.mock.calls.map((args) => args.map(String).join(" "));

/** Where a sound source ends up: its pan (null when routed straight to the master). */
function panOf(ctx: FakeAudioContext, master: FakeGainNode, node: { connections: unknown[] }) {
  const next = node.connections[0];
  if (next === master) return null;
  const panner = ctx.panners.find((p) => p === next);
  expect(panner, "source is routed through a panner or straight to the master").toBeDefined();
  expect(panner!.feeds(master)).toBe(true);
  return panner!.pan.value;
}

it("keeps failing the same way when no context can be made", async () => {
  const factory = vi.fn(() => {
    throw new Error("no audio device");
  });
  const engine = new SoundEngine({ createContext: factory });
  await expect(engine.init()).rejects.toThrow("no audio device");
  await expect(engine.init()).rejects.toThrow("no audio device");
  await expect(engine.loadSound("alpha", "tabla/alpha.wav")).rejects.toThrow("no audio device");
  await expect(engine.play("alpha", "KeyA")).resolves.toBeUndefined();
  expect(factory).toHaveBeenCalledTimes(1);
});

describe.each(AUDIO_FACILITIES)("over $name", ({ create }) => {
  beforeEach(() => {
    facility = create();
  });

  describe("initialisation", () => {
    it("builds master → dry/convolver → wet → output with the reverb off", async () => {
      const engine = newEngine();
      expect(engine.audioState).toBe("closed");
      const pending = engine.init();
      expect(facility.options).toEqual([{ latencyHint: "interactive", sampleRate: 44100 }]);
      expect(engine.gainNode).not.toBeNull();
      await pending;
      expect(engine.initialized).toBe(true);

      const ctx = facility.graph;
      const master = facility.node<FakeGainNode>(engine.gainNode);
      const dry = facility.node<FakeGainNode>(engine.dryGain);
      const wet = facility.node<FakeGainNode>(engine.wetGain);
      const convolver = facility.node<FakeConvolverNode>(engine.convolverNode);
      expect(master.gain.value).toBe(0.8);
      expect(master.connections).toEqual([dry, convolver]);
      expect(dry.connections).toEqual([ctx.destination]);
      expect(convolver.connections).toEqual([wet]);
      expect(wet.connections).toEqual([ctx.destination]);
      expect([dry.gain.value, wet.gain.value]).toEqual([1, 0]);

      const impulse = convolver.buffer!;
      expect([impulse.numberOfChannels, impulse.length]).toEqual([2, 66150]);
      for (const data of impulse.channels) {
        expect(Math.max(...data.map(Math.abs))).toBeLessThanOrEqual(1);
        // The tail has decayed: the last tenth is far quieter than the first.
        const energy = (from: number, to: number) => data.slice(from, to).reduce((sum, x) => sum + x * x, 0);
        expect(energy(59535, 66150)).toBeLessThan(energy(0, 6615) / 1000);
      }
      expect(messages(log)).toContain("[SoundEngine] Init complete. state=running");
    });

    it("shares one context between concurrent callers", async () => {
      const engine = newEngine();
      await Promise.all([engine.init(), engine.init(), engine.loadSound("alpha", "x.wav").catch(() => {})]);
      await engine.init();
      expect(facility.contextCount).toBe(1);
    });

    it("asks a context that drops to suspended to resume", async () => {
      await readyEngine();
      facility.setState("suspended", true);
      expect(facility.resumeCalls).toBe(1);
      expect(messages(log)).toContain("[SoundEngine] AudioContext statechange => suspended");
    });
  });

  describe("settings", () => {
    it.each([
      [true, 0.5, 0.5, 0.75],
      [true, 0.2, 0.2, 0.9],
      [true, 1, 1, 0.5],
      [false, 0.7, 0, 1],
    ])("reverb %s amount %s gives wet %s and dry %s", async (reverb, reverbAmount, wet, dry) => {
      const { engine, master } = await readyEngine({ reverb, reverbAmount, volume: 0.4 });
      expect(facility.node<FakeGainNode>(engine.wetGain).gain.value).toBeCloseTo(wet, 10);
      expect(facility.node<FakeGainNode>(engine.dryGain).gain.value).toBeCloseTo(dry, 10);
      expect(master.gain.value).toBe(0.4);
    });
  });

  describe("key sounds", () => {
    it.each([
      // settings, random draws (variation, rate?, pan?), code → rate, pan
      [{ randomPitch: true, randomPitchAmount: 0.05 }, [0, 0, 0], "KeyQ", 0.95, -0.86],
      [{ randomPitch: true, randomPitchAmount: 0.05 }, [0, 0.999999, 0.999999], "KeyQ", 1.05, -0.74],
      [{ randomPitch: true, randomPitchAmount: 0.05 }, [0, 0.5, 0], "Delete", 1, -0.06],
      [{ randomPitch: false }, [0, 0.999999], "KeyQ", 1, -0.74],
      [{ randomPitch: false, pitch: 2, playbackRate: 2 }, [0, 0.5], "Space", 4, 0],
      [{ randomPitch: true, randomPitchAmount: 0.1, pitch: 2 }, [0, 1 - 1e-9, 0.5], "ShiftRight", 2.2, 0.9],
      [{ randomPitch: false, stereoSpread: false }, [0], "KeyQ", 1, null],
    ] as const)("case %#: random draws give the expected rate and pan", async (settings, draws, code, rate, pan) => {
      const { engine, ctx, master } = await readyEngine(settings);
      engine.buffers.set("alpha", [facility.buffer("a")]);
      const random = queueRandom(...draws);
      await engine.play("alpha", code);
      expect(random).toHaveBeenCalledTimes(draws.length);
      expect(ctx.sources).toHaveLength(1);
      const source = lastSource(ctx);
      expect(source.startedAt).toBe(0);
      expect(source.playbackRate.value).toBeCloseTo(rate, 5);
      const placed = panOf(ctx, master, source);
      if (pan === null) expect(placed).toBeNull();
      else expect(placed).toBeCloseTo(pan, 5);
      expect(ctx.panners.length).toBeLessThanOrEqual(1);
    });

    it("plays a pack's slice per key, and its release slice, through the same settings", async () => {
      const { engine, ctx, master } = await readyEngine({ randomPitch: true, randomPitchAmount: 0.05 });
      const down = facility.buffer("down");
      const up = facility.buffer("up");
      engine.buffers.set("alpha", [facility.buffer("category")]);
      engine.setKeySounds({
        press: (code) => (code === "KeyQ" ? [{ buffer: down, offset: 0.1, duration: 0.05 }] : null),
        release: (code) => (code === "KeyQ" ? [{ buffer: up, offset: 0.2 }] : null),
        mouse: () => null,
        mouseRelease: () => null,
        soundsKeys: true,
        gain: 1,
        randomPitch: 0,
      });
      queueRandom(0, 0, 0.5, 0.5);
      await engine.play("alpha", "KeyQ");
      const press = lastSource(ctx);
      expect(press.buffer!.label).toBe("down");
      expect([press.offset, press.duration]).toEqual([0.1, 0.05]);
      expect(press.playbackRate.value).toBeCloseTo(0.95, 5);
      expect(panOf(ctx, master, press)).toBeCloseTo(-0.86, 5);
      await engine.playRelease("KeyQ");
      expect(lastSource(ctx).buffer!.label).toBe("up");
      expect(lastSource(ctx).offset).toBe(0.2);
      // A key the pack keeps silent stays silent, category samples or not.
      await engine.play("alpha", "KeyW");
      await engine.playRelease("KeyW");
      expect(ctx.sources).toHaveLength(2);
      // Back on the category samples, releases are silent again.
      engine.setKeySounds(null);
      await engine.playRelease("KeyQ");
      await engine.play("alpha", "KeyQ");
      expect(ctx.sources.map((source) => source.buffer!.label)).toEqual(["down", "up", "category"]);
    });

    it("plays a pack through its gain, alternates its variants and gives the mouse the pack's own sounds", async () => {
      const { engine, ctx, master } = await readyEngine({ stereoSpread: false, randomPitch: false });
      const variants = [{ buffer: facility.buffer("v0"), offset: 0 }, { buffer: facility.buffer("v1"), offset: 0 }];
      const click = [{ buffer: facility.buffer("click"), offset: 0.01, duration: 0.03 }];
      engine.mouseBuffers.set("right", [facility.buffer("default right")]);
      engine.setKeySounds({
        press: () => variants,
        release: () => null,
        mouse: (kind) => (kind === "left" ? click : null),
        mouseRelease: () => null,
        soundsKeys: true,
        gain: 0.5,
        randomPitch: 0,
      });
      for (let i = 0; i < 6; i++) await engine.play("alpha", "KeyQ");
      const heard = ctx.sources.map((source) => source.buffer!.label);
      for (let i = 1; i < heard.length; i++) expect(heard[i]).not.toBe(heard[i - 1]);
      // Each pack sound passes a gain node at the pack's gain on its way to the master.
      const level = ctx.gains.find((gain) => lastSource(ctx).connections[0] === gain)!;
      expect(level.gain.value).toBe(0.5);
      expect(level.feeds(master)).toBe(true);

      await engine.playMouse("left");
      expect([lastSource(ctx).buffer!.label, lastSource(ctx).offset, lastSource(ctx).duration]).toEqual(["click", 0.01, 0.03]);
      await engine.playMouse("right");
      expect(lastSource(ctx).buffer!.label).toBe("default right");

      // A pack of mouse sounds only leaves the keys to the category samples.
      engine.buffers.set("alpha", [facility.buffer("category")]);
      engine.setKeySounds({ ...engine.keySounds!, soundsKeys: false });
      await engine.play("alpha", "KeyQ");
      expect(lastSource(ctx).buffer!.label).toBe("category");
    });

    it("keeps rates and pans inside their ranges over many presses", async () => {
      const { engine, ctx, master } = await readyEngine({ randomPitch: true, randomPitchAmount: 0.05 });
      engine.buffers.set("alpha", [facility.buffer("a"), facility.buffer("b"), facility.buffer("c")]);
      for (let i = 0; i < 200; i++) await engine.play("alpha", "KeyQ");
      expect(ctx.sources).toHaveLength(200);
      for (const source of ctx.sources) {
        expect(source.playbackRate.value).toBeGreaterThanOrEqual(0.95);
        expect(source.playbackRate.value).toBeLessThan(1.05);
        const pan = panOf(ctx, master, source)!;
        expect(pan).toBeGreaterThanOrEqual(-0.86);
        expect(pan).toBeLessThan(-0.74);
      }
      expect(new Set(ctx.sources.map((s) => s.buffer!.label))).toEqual(new Set(["a", "b", "c"]));
    });

    it("starts a sound within the call on a running context", async () => {
      const { engine } = await readyEngine();
      engine.buffers.set("alpha", [facility.buffer("a")]);
      engine.mouseBuffers.set("left", [facility.buffer("m")]);
      const pending = [engine.play("alpha", "KeyA"), engine.playMouse("left"), engine.play("space", "Space")];
      const ctx = facility.graph;
      expect(ctx.sources.map((s) => s.startedAt)).toEqual([0, 0]);
      expect(ctx.oscillators).toHaveLength(1);
      await Promise.all(pending);
    });

    it("picks the variation from the first random draw", async () => {
      const { engine, ctx } = await readyEngine({ randomPitch: false, stereoSpread: false });
      engine.buffers.set("enter", [facility.buffer("first"), facility.buffer("second")]);
      queueRandom(0.75);
      await engine.play("enter", "Enter");
      expect(lastSource(ctx).buffer!.label).toBe("second");
    });

    it("clicks at the category's pitch for 30 ms while no sample is loaded", async () => {
      const { engine, ctx, master } = await readyEngine();
      ctx.currentTime = 2;
      const expected = [800, 1000, 900, 400, 600, 300, 700, 1200, 500, 850, 950];
      for (const category of KEY_CATEGORIES) await engine.play(category, "KeyQ");
      engine.playFallbackClick("mystery", "KeyQ");
      expect(facility.graph.oscillators.map((o) => o.frequency.value)).toEqual([...expected, 800]);
      for (const oscillator of ctx.oscillators) {
        expect(oscillator.type).toBe("square");
        expect([oscillator.startedAt, oscillator.stoppedAt]).toEqual([2, 2.03]);
        const envelope = oscillator.connections[0] as FakeGainNode;
        expect(envelope.gain.events).toEqual([
          { type: "setValueAtTime", value: 0.15, time: 2 },
          { type: "exponentialRampToValueAtTime", value: 0.001, time: 2.03 },
        ]);
        expect(panOf(ctx, master, envelope)).toBe(-0.8);
      }
      expect(ctx.sources).toHaveLength(0);
    });

    it("routes the fallback click straight to the master without stereo spread", async () => {
      const { engine, ctx, master } = await readyEngine({ stereoSpread: false });
      await engine.play("space", "Space");
      expect(panOf(ctx, master, ctx.oscillators[0].connections[0] as FakeGainNode)).toBeNull();
    });

    it("stays silent and quiet when sounds are switched off", async () => {
      const { engine, ctx } = await readyEngine({ enabled: false });
      log.mockClear();
      await engine.play("alpha", "KeyA");
      await engine.playMouse("left");
      expect(ctx.sources.length + ctx.oscillators.length).toBe(0);
      expect(log).not.toHaveBeenCalled();
      expect(warn).not.toHaveBeenCalled();
    });

    it.each([
      ["closed", "run", "closed"],
      ["suspended", "stay", "suspended"],
      ["suspended", "reject", "suspended"],
    ] as const)("skips a key sound on a %s context that will not run (resume: %s)", async (state, behaviour, reported) => {
      const { engine, ctx } = await readyEngine();
      facility.setState(state);
      facility.resumeBehaviour = behaviour;
      await engine.play("alpha", "KeyA");
      await engine.playMouse("left");
      expect(ctx.oscillators).toHaveLength(0);
      expect(messages(warn)).toEqual([`[SoundEngine] play() skipped — ctx.state=${reported}`]);
    });

    it("resumes a suspended context before playing", async () => {
      const { engine, ctx } = await readyEngine();
      facility.setState("suspended");
      await engine.play("alpha", "KeyA");
      expect(facility.resumeCalls).toBe(1);
      expect(ctx.oscillators).toHaveLength(1);
    });
  });

  describe("loading samples", () => {
    it("fills one slot and keeps the previous sample when a later load fails", async () => {
      const engine = newEngine();
      facility.serve({ "/sounds/tabla/enter.wav": "tabla-enter", "/sounds/veena/enter.wav": 404, "/sounds/x/enter_1.wav": "var" });
      await engine.loadSound("enter", "/sounds/tabla/enter.wav");
      await engine.loadSound("enter", "/sounds/x/enter_1.wav", 1);
      await engine.loadSound("enter", "/sounds/veena/enter.wav");
      facility.failDecoding("undecodable");
      await engine.loadSound("enter", "/sounds/tabla/enter.wav");

      expect(engine.buffers.get("enter")!.map(facility.labelOf)).toEqual(["tabla-enter", "var"]);
      expect(messages(log)).toContain("[SoundEngine] Loading: /sounds/veena/enter.wav");
      const warnings = messages(warn);
      expect(warnings).toHaveLength(2);
      expect(warnings[0]).toBe("[SoundEngine] Failed to load sound for enter: Error: HTTP 404");
      expect(warnings[1]).toMatch(/^\[SoundEngine\] Failed to load sound for enter: \w+: .*undecodable$/);
    });

    it("loads mouse samples into their own table without a loading line", async () => {
      const engine = newEngine();
      facility.serve({ "/sounds/tabla/mouse-click.wav": "click", "/sounds/tabla/mouse-scroll.wav": 500 });
      await engine.loadMouseSound("right", "tabla/mouse-click.wav");
      await engine.loadMouseSound("scroll-up", "/sounds/tabla/mouse-scroll.wav");
      expect(facility.labelOf(engine.mouseBuffers.get("right")![0])).toBe("click");
      expect(engine.mouseBuffers.has("scroll-up")).toBe(false);
      expect(engine.buffers.size).toBe(0);
      expect(messages(log).filter((m: string) => m.includes("Loading"))).toEqual([]);
      const status = facility.reportsStatus ? 500 : 404;
      expect(messages(warn)).toEqual([`[SoundEngine] Failed to load mouse sound for scroll-up: Error: HTTP ${status}`]);
    });
  });

  describe("mouse sounds", () => {
    it.each([
      ["left", 1, 1, -0.4],
      ["right", 1, 0.93, 0.4],
      ["scroll-up", 1, 1.15, 0],
      ["scroll-down", 1, 1.15, 0],
      ["left", 2, 2, -0.4],
    ] as const)("%s at pitch %s plays at rate %s, pan %s", async (kind, pitch, rate, pan) => {
      const { engine, ctx, master } = await readyEngine({ pitch, randomPitch: true, randomPitchAmount: 0.2 });
      engine.mouseBuffers.set(kind, [facility.buffer("m")]);
      await engine.playMouse(kind);
      expect(lastSource(ctx).playbackRate.value).toBeCloseTo(rate, 10);
      expect(panOf(ctx, master, lastSource(ctx))).toBe(pan);

      engine.updateSettings({ stereoSpread: false });
      await engine.playMouse(kind);
      expect(panOf(ctx, master, lastSource(ctx))).toBeNull();
    });

    it("falls back to a short centred tone per kind", async () => {
      const { engine, ctx, master } = await readyEngine();
      ctx.currentTime = 1;
      for (const kind of MOUSE_SOUND_KINDS) await engine.playMouse(kind);
      const tones = ctx.oscillators.map((o) => {
        const envelope = o.connections[0] as FakeGainNode;
        expect(envelope.feeds(master)).toBe(true);
        expect(envelope.gain.events[0]).toEqual({ type: "setValueAtTime", value: 0.1, time: 1 });
        expect(envelope.gain.events[1].time).toBeCloseTo(o.stoppedAt!, 10);
        return [o.type, o.frequency.value, +(o.stoppedAt! - o.startedAt!).toFixed(4)];
      });
      expect(tones).toEqual([
        ["square", 1100, 0.02],
        ["square", 900, 0.025],
        ["triangle", 1450, 0.012],
        ["triangle", 1250, 0.012],
      ]);
      expect(ctx.panners).toHaveLength(0);
    });

    it("drops a mouse sound silently when the context will not run", async () => {
      const { engine, ctx } = await readyEngine();
      facility.setState("suspended");
      facility.resumeBehaviour = "stay";
      await engine.playMouse("left");
      expect(ctx.oscillators).toHaveLength(0);
      expect(warn).not.toHaveBeenCalled();
    });
  });
});

describe("sound URLs", () => {
  it.each([
    ["/sounds/tabla/alpha.wav", "/sounds/tabla/alpha.wav"],
    ["sounds/tabla/alpha.wav", "/sounds/tabla/alpha.wav"],
    ["tabla/alpha.wav", "/sounds/tabla/alpha.wav"],
    ["/sounds/sounds/tabla/alpha.wav", "/sounds/tabla/alpha.wav"],
    ["http://example.test/a.wav", "http://example.test/a.wav"],
    ["file:///tmp/a.wav", "file:///tmp/a.wav"],
  ])("resolves %s to %s", (path, url) => {
    expect(newEngine().resolveSoundUrl(path)).toBe(url);
  });

  it.each([
    ["om_heart.wav", "/om_heart.wav"],
    ["/om_earth.wav", "/om_earth.wav"],
    ["https://example.test/om.wav", "https://example.test/om.wav"],
  ])("resolves the public asset %s to %s", (name, url) => {
    expect(newEngine().resolvePublicAssetUrl(name)).toBe(url);
  });
});

describe("keeping the output alive", () => {
  beforeEach(() => {
    vi.spyOn(URL, "createObjectURL").mockReturnValue("blob:keep-alive");
  });

  it("starts the silent worklet node once", async () => {
    const { engine, ctx } = await readyEngine();
    await Promise.all([engine.markUserGestureReceived(), engine.markUserGestureReceived()]);
    await engine.markUserGestureReceived();
    expect(ctx.workletModules).toEqual(["blob:keep-alive"]);
    expect(ctx.workletNodes).toHaveLength(1);
    expect(ctx.workletNodes[0].processorName).toBe("silent-keep-alive");
    expect(ctx.workletNodes[0].feeds(ctx.destination)).toBe(true);
    expect(engine.workletStarted).toBe(true);
    expect(messages(log).filter((m: string) => m.includes("Keepalive worklet active"))).toHaveLength(1);
  });

  it("retries a failed worklet at every gesture but starts the fallback timer once", async () => {
    vi.useFakeTimers();
    const { engine, ctx } = await readyEngine();
    ctx.workletFails = true;
    await engine.markUserGestureReceived();
    await engine.markUserGestureReceived();
    expect(messages(warn).filter((m: string) => m.includes("AudioWorklet unavailable, using setInterval fallback"))).toHaveLength(2);
    expect(messages(log).filter((m: string) => m.includes("Starting fallback keepalive interval"))).toHaveLength(1);

    vi.advanceTimersByTime(4000);
    const blip = ctx.sources.at(-1) as FakeBufferSourceNode;
    expect(blip.buffer!.length).toBe(1);
    const silent = blip.connections[0] as FakeGainNode;
    expect(silent.gain.value).toBe(0);
    expect(silent.feeds(ctx.destination)).toBe(true);

    ctx.state = "suspended";
    ctx.resumeBehaviour = "stay";
    vi.advanceTimersByTime(4000);
    expect(ctx.resumeCalls).toBe(1);
    expect(ctx.sources).toHaveLength(1);

    ctx.workletFails = false;
    ctx.resumeBehaviour = "run";
    await engine.markUserGestureReceived();
    expect(engine.workletStarted).toBe(true);
  });

  it("reports a refused resume during a gesture", async () => {
    const { engine, ctx } = await readyEngine();
    ctx.state = "suspended";
    ctx.resumeBehaviour = "reject";
    await engine.markUserGestureReceived();
    expect(messages(log)).toContain("[SoundEngine] Resuming suspended AudioContext...");
    expect(messages(warn)).toEqual(["[SoundEngine] markUserGestureReceived error: Error: resume refused"]);
  });
});

describe("Om loop", () => {
  const playing = () => FakeMediaPlayer.created.filter((p) => !p.paused);

  it("layers all three recordings at a third of the level each", async () => {
    const { engine } = await readyEngine({ omLoopEnabled: true, omLoopVariant: "all" });
    expect(FakeMediaPlayer.created.map((p) => p.src)).toEqual(["/om_heart.wav", "/om_earth.wav", "/om_crown.wav"]);
    for (const player of engine.omLoopAudios as unknown as FakeMediaPlayer[]) {
      expect(player.volume).toBeCloseTo(0.35 / 3, 10);
      expect([player.loop, player.preload, player.paused]).toEqual([true, "auto", false]);
    }
    expect(engine.omLoopVariantLoaded).toBe("all");
  });

  it.each([
    [1.5, 1],
    [-0.2, 0],
    [0.6, 0.6],
  ])("plays a level of %s at %s", async (omLoopVolume, volume) => {
    const { engine } = await readyEngine({ omLoopEnabled: true, omLoopVariant: "heart", omLoopVolume });
    expect(engine.omLoopAudios.map((p) => p.volume)).toEqual([volume]);
  });

  it("changes level in place, restarts on a new variant and stops when switched off", async () => {
    const { engine } = await readyEngine({ omLoopEnabled: true, omLoopVariant: "heart" });
    const [heart] = FakeMediaPlayer.created;
    heart.currentTime = 12;
    engine.updateSettings({ omLoopVolume: 0.9, enabled: false, volume: 0.1 });
    await engine.markUserGestureReceived();
    expect(FakeMediaPlayer.created).toHaveLength(1);
    expect(heart.volume).toBe(0.9);
    expect(heart.paused).toBe(false);

    engine.updateSettings({ omLoopVariant: "earth" });
    expect([heart.paused, heart.currentTime]).toEqual([true, 0]);
    expect(playing().map((p) => p.src)).toEqual(["/om_earth.wav"]);

    engine.updateSettings({ omLoopEnabled: false });
    expect(playing()).toEqual([]);
    expect([engine.omLoopAudios, engine.omLoopVariantLoaded]).toEqual([[], null]);
  });

  it("creates no players while off, and logs refusals and load errors", async () => {
    const { engine } = await readyEngine();
    await engine.markUserGestureReceived();
    expect(FakeMediaPlayer.created).toHaveLength(0);

    FakeMediaPlayer.refusePlay = true;
    engine.updateSettings({ omLoopEnabled: true });
    FakeMediaPlayer.created[0].failToLoad();
    engine.syncOmLoop();
    await Promise.resolve();
    await Promise.resolve();
    expect(messages(warn).sort()).toEqual([
      "[SoundEngine] Could not continue Om loop playback: Error: NotAllowedError",
      "[SoundEngine] Could not start Om loop playback: Error: NotAllowedError",
      "[SoundEngine] Failed to load Om loop from /om_heart.wav",
    ]);
  });

  it("is played by the host's output when the engine plays there: looping sources, no media player", async () => {
    facility = nativeFacility();
    facility.serve({ "/om_heart.wav": "heart", "/om_earth.wav": "earth", "/om_crown.wav": "crown" });
    const { engine, ctx } = await readyEngine({ omLoopEnabled: true, omLoopVariant: "all" });
    const loops = () => ctx.sources.filter((s) => s.loop);
    await vi.waitFor(() => expect(loops()).toHaveLength(3));
    expect(FakeMediaPlayer.created).toHaveLength(0);
    expect(loops().map((s) => s.buffer?.label).sort()).toEqual(["crown", "earth", "heart"]);
    for (const source of loops()) {
      expect(source.startedAt).not.toBeNull();
      // Outside the master volume and the reverb, at the player volume.
      const [gain] = source.connections as FakeGainNode[];
      expect(gain.gain.value).toBeCloseTo(0.35 / 3, 6);
      expect(gain.connections).toEqual([ctx.destination]);
    }

    engine.updateSettings({ omLoopVolume: 0.9, volume: 0.1 });
    expect(loops()).toHaveLength(3);
    await vi.waitFor(() => {
      for (const source of loops()) expect((source.connections[0] as FakeGainNode).gain.value).toBeCloseTo(0.3, 6);
    });

    engine.updateSettings({ omLoopEnabled: false });
    await vi.waitFor(() => expect(loops().every((s) => s.stoppedAt !== null)).toBe(true));
    expect([engine.omLoopVoices, engine.omLoopVariantLoaded]).toEqual([null, null]);
  });
});
