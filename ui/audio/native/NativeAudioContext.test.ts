import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { type Held, NativeAudioContext } from "./NativeAudioContext";
import { type AudioChannel, NATIVE_AUDIO_CHANNEL, channelsToBase64 } from "./protocol";
import { nativeAudioContextFactory } from "./nativeAudioContextFactory";

const RUNNING = { state: "running", currentTime: 0, sampleRate: 44100, baseLatency: 0.0029, outputLatency: 0.006 };

/** Records every message and answers requests from a table; command batches get null. */
class FakeChannel implements AudioChannel {
  sent: string[] = [];
  answers: Record<string, (message: string) => unknown> = {
    open: () => RUNNING,
    resume: () => RUNNING,
    time: () => RUNNING,
  };
  post(message: string): Promise<unknown> {
    this.sent.push(message);
    const verb = message.split(/[ \n]/, 1)[0];
    const answer = this.answers[verb];
    if (!answer) return Promise.resolve(null);
    try {
      return Promise.resolve(answer(message));
    } catch (error) {
      return Promise.reject(error);
    }
  }
  /** Command batches only, without the requests. */
  get batches(): string[] {
    return this.sent.filter((m) => !/^(open|resume|suspend|close|time|load|decode)\b/.test(m));
  }
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

/** Every context a test opens is closed after it, so none of its timers outlives the test. */
const opened: { close(): Promise<void> }[] = [];
function keep<T extends { close(): Promise<void> }>(ctx: T): T {
  opened.push(ctx);
  return ctx;
}

async function openContext(channel = new FakeChannel(), cleanups?: ((held: Held) => void)[]) {
  const registry = cleanups
    ? (cleanup: (held: Held) => void) => {
        cleanups.push(cleanup);
        return null;
      }
    : undefined;
  const ctx = keep(new NativeAudioContext(channel, { sampleRate: 44100 }, registry));
  await flush();
  return { ctx, channel };
}

/** The graph the sound engine builds at start-up. */
function buildEngineGraph(ctx: NativeAudioContext) {
  const master = ctx.createGain();
  master.gain.value = 0.7;
  const dry = ctx.createGain();
  const wet = ctx.createGain();
  const convolver = ctx.createConvolver();
  dry.gain.value = 1;
  wet.gain.value = 0;
  master.connect(dry);
  dry.connect(ctx.destination);
  master.connect(convolver);
  convolver.connect(wet);
  wet.connect(ctx.destination);
  return { master, dry, wet, convolver };
}

describe("NativeAudioContext", () => {
  beforeEach(() => {
    vi.stubGlobal("location", new URL("sonitap://app/index.html"));
  });
  afterEach(async () => {
    vi.useRealTimers();
    await Promise.all(opened.splice(0).map((ctx) => ctx.close().catch(() => {})));
  });

  it("opens on the host and announces the running state", async () => {
    const channel = new FakeChannel();
    const ctx = keep(new NativeAudioContext(channel));
    const seen: string[] = [];
    ctx.addEventListener("statechange", () => seen.push(`event:${ctx.state}`));
    ctx.onstatechange = () => seen.push(`handler:${ctx.state}`);
    expect(ctx.state).toBe("suspended");
    await flush();
    expect(channel.sent[0]).toBe("open");
    expect(ctx.state).toBe("running");
    expect(seen).toEqual(["event:running", "handler:running"]);
    expect(ctx.outputLatency).toBe(0.006);
  });

  it("sends a key press as one message without waiting for an answer", async () => {
    const { ctx, channel } = await openContext();
    const { master } = buildEngineGraph(ctx);
    await flush();
    channel.answers.decode = () => ({ length: 4410, numberOfChannels: 1, sampleRate: 44100, duration: 0.1 });
    const sample = await ctx.decodeAudioData(new Uint8Array([82, 73, 70, 70]).buffer);
    channel.sent = [];

    // What the engine's play() does, synchronously.
    const source = ctx.createBufferSource();
    source.buffer = sample;
    source.playbackRate.value = 1.02;
    const panner = ctx.createStereoPanner();
    panner.pan.value = -0.8;
    source.connect(panner);
    panner.connect(master);
    source.start();
    expect(channel.sent).toEqual([]); // nothing leaves before the task ends
    await Promise.resolve();
    const s = source as unknown as { id: number };
    const p = panner as unknown as { id: number };
    const m = master as unknown as { id: number };
    const b = (sample as unknown as { hostId: number }).hostId;
    expect(channel.sent).toEqual([
      [
        `create ${s.id} src`,
        `set ${s.id} playbackRate 1.02`,
        `create ${p.id} pan`,
        `set ${p.id} pan -0.8`,
        `connect ${s.id} ${p.id}`,
        `connect ${p.id} ${m.id}`,
        `buffer ${s.id} ${b}`,
        `start ${s.id} 0`,
      ].join("\n"),
    ]);
  });

  it("schedules the fallback click relative to now", async () => {
    const { ctx, channel } = await openContext();
    channel.sent = [];
    const now = ctx.currentTime;
    const osc = ctx.createOscillator();
    osc.type = "square";
    osc.frequency.value = 800;
    const env = ctx.createGain();
    env.gain.setValueAtTime(0.15, now);
    env.gain.exponentialRampToValueAtTime(0.001, now + 0.03);
    osc.connect(env);
    env.connect(ctx.destination);
    osc.start(now);
    osc.stop(now + 0.03);
    await Promise.resolve();
    const o = (osc as unknown as { id: number }).id;
    const g = (env as unknown as { id: number }).id;
    expect(channel.batches[0].split("\n")).toEqual([
      `create ${o} osc`,
      `waveform ${o} square`,
      `set ${o} frequency 800`,
      `create ${g} gain`,
      `automate ${g} gain set 0.15 0`,
      `automate ${g} gain exponential 0.001 0.03`,
      `connect ${o} ${g}`,
      `connect ${g} 0`,
      `start ${o} 0`,
      `stop ${o} 0.03`,
    ]);
  });

  it("rejects what Web Audio rejects", async () => {
    const { ctx } = await openContext();
    const gain = ctx.createGain();
    expect(() => gain.gain.exponentialRampToValueAtTime(0, 1)).toThrow(RangeError);
    expect(() => gain.gain.setValueAtTime(1, -1)).toThrow(RangeError);
    const osc = ctx.createOscillator();
    expect(() => osc.stop()).toThrow(DOMException);
    osc.start();
    expect(() => osc.start()).toThrow(DOMException);
    expect(() => (osc.type = "custom")).toThrow(DOMException);
    expect(() => ctx.createBuffer(0, 1, 44100)).toThrow(DOMException);
    const convolver = ctx.createConvolver();
    expect(() => (convolver.buffer = ctx.createBuffer(2, 10, 48000))).toThrow(DOMException);
  });

  it("sends page-made buffers once, and host-decoded ones never", async () => {
    const { ctx, channel } = await openContext();
    channel.answers.decode = () => ({ length: 10, numberOfChannels: 2, sampleRate: 44100, duration: 10 / 44100 });
    const decoded = await ctx.decodeAudioData(new ArrayBuffer(8));
    decoded.getChannelData(0); // reading a host buffer must not replace it with silence
    channel.sent = [];

    const impulse = ctx.createBuffer(2, 3, 44100);
    impulse.getChannelData(0).set([1, 0.5, -0.25]);
    impulse.getChannelData(1).set([0, -1, 2]);
    const convolver = ctx.createConvolver();
    convolver.buffer = impulse;
    const source = ctx.createBufferSource();
    source.buffer = decoded;
    source.start();
    await Promise.resolve();
    const lines = channel.batches[0].split("\n");
    const upload = lines.find((l) => l.startsWith("upload "))!;
    const [, id, channels, length, rate, data] = upload.split(" ");
    expect([channels, length, rate]).toEqual(["2", "3", "44100"]);
    expect(data).toBe(channelsToBase64([new Float32Array([1, 0.5, -0.25]), new Float32Array([0, -1, 2])]));
    const c = (convolver as unknown as { id: number }).id;
    const s = (source as unknown as { id: number }).id;
    expect(lines).toContain(`buffer ${c} ${id}`);
    expect(lines).toContain(`buffer ${s} ${(decoded as unknown as { hostId: number }).hostId}`);
    expect(lines.filter((l) => l.startsWith("upload "))).toHaveLength(1);
  });

  it("decodes served files by path on the host and reports their failures like fetch", async () => {
    const { ctx, channel } = await openContext();
    channel.answers.load = (m) => {
      if (m.endsWith("/missing.wav")) throw new Error("HTTP 404");
      if (m.endsWith("/broken.wav")) throw new Error("Unable to decode audio data: unknown audio format");
      return { length: 22050, numberOfChannels: 2, sampleRate: 44100, duration: 0.5 };
    };
    const buffer = await ctx.decodeAudioUrl("/sounds/tabla%20set/alpha.wav");
    expect(channel.sent.at(-1)).toMatch(/^load \d+ \/sounds\/tabla set\/alpha\.wav$/);
    expect([buffer.length, buffer.numberOfChannels, buffer.duration]).toEqual([22050, 2, 0.5]);
    await expect(ctx.decodeAudioUrl("/sounds/x/missing.wav")).rejects.toThrow("HTTP 404");
    const broken = await ctx.decodeAudioUrl("/sounds/x/broken.wav").catch((e: unknown) => e);
    expect(broken).toBeInstanceOf(DOMException);
    expect((broken as DOMException).name).toBe("EncodingError");
  });

  it("fetches the samples of a page from the development server: the host does not have them", async () => {
    vi.stubGlobal("location", new URL("http://localhost:3000/index.html"));
    const fetched = vi.fn(async () => new Response(new Uint8Array([1, 2, 3])));
    vi.stubGlobal("fetch", fetched);
    const { ctx, channel } = await openContext();
    channel.answers.decode = () => ({ length: 10, numberOfChannels: 1, sampleRate: 44100, duration: 10 / 44100 });
    const buffer = await ctx.decodeAudioUrl("/sounds/tabla/alpha.wav");
    expect(fetched).toHaveBeenCalledWith("http://localhost:3000/sounds/tabla/alpha.wav");
    expect(channel.sent.at(-1)).toMatch(/^decode \d+ AQID$/);
    expect(buffer.length).toBe(10);
  });

  it("delivers queued commands before a request that follows them", async () => {
    const { ctx, channel } = await openContext();
    channel.sent = [];
    ctx.createGain();
    void ctx.resume();
    expect(channel.sent).toEqual([expect.stringMatching(/^create \d+ gain$/), "resume"]);
  });

  it("tells the host when the page lets go of a node", async () => {
    const cleanups: ((held: Held) => void)[] = [];
    const { ctx, channel } = await openContext(new FakeChannel(), cleanups);
    expect(cleanups).toHaveLength(1);
    const registered: Held[] = [];
    // Replace the registry with a recorder to see what each node registers.
    (ctx as unknown as { released: { register: (t: object, h: Held) => void } }).released = {
      register: (_t, h) => registered.push(h),
    };
    const panner = ctx.createStereoPanner();
    expect(registered).toEqual([{ line: `release ${(panner as unknown as { id: number }).id}` }]);
    await Promise.resolve();
    channel.sent = [];
    cleanups[0](registered[0]);
    await Promise.resolve();
    expect(channel.sent).toEqual([registered[0].line]);
  });

  it("fires ended when a source's sound is over and follows resume and close", async () => {
    const channel = new FakeChannel();
    const { ctx } = await openContext(channel);
    vi.useFakeTimers();
    const buffer = ctx.createBuffer(1, 4410, 44100); // 0.1 s
    const source = ctx.createBufferSource();
    source.buffer = buffer;
    source.playbackRate.value = 2;
    const ended = vi.fn();
    source.onended = ended;
    source.start();
    vi.advanceTimersByTime(49);
    expect(ended).not.toHaveBeenCalled();
    vi.advanceTimersByTime(2);
    expect(ended).toHaveBeenCalledTimes(1);
    vi.useRealTimers();

    channel.answers.resume = () => {
      throw new Error("Unable to start the audio output");
    };
    await expect(ctx.resume()).rejects.toThrow("Unable to start the audio output");
    // A sound still playing when the context closes announces nothing afterwards.
    vi.useFakeTimers();
    const late = ctx.createOscillator();
    late.onended = ended;
    late.start();
    late.stop(ctx.currentTime + 1);
    channel.answers.close = () => ({ ...RUNNING, state: "closed" });
    const closing = ctx.close();
    expect(vi.getTimerCount()).toBe(0);
    vi.useRealTimers();
    await closing;
    expect(ended).toHaveBeenCalledTimes(1);
    expect(ctx.state).toBe("closed");
    await expect(ctx.resume()).rejects.toMatchObject({ name: "InvalidStateError" });
  });
});

describe("nativeAudioContextFactory", () => {
  afterEach(async () => {
    await Promise.all(opened.splice(0).map((ctx) => ctx.close().catch(() => {})));
  });

  it("is offered only inside the desktop shell", () => {
    expect(nativeAudioContextFactory(null)).toBeNull();
    const postMessage = vi.fn(() => Promise.resolve(RUNNING));
    vi.stubGlobal("webkit", { messageHandlers: { [NATIVE_AUDIO_CHANNEL]: { postMessage } } });
    const factory = nativeAudioContextFactory();
    expect(factory).not.toBeNull();
    const ctx = keep(factory!({ sampleRate: 44100 }));
    expect(ctx.sampleRate).toBe(44100);
    expect(postMessage).toHaveBeenCalledWith("open");
  });
});
