import { beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import { userPack } from "../../testing/userPack";
import { loadProfileSounds } from "./loadProfileSounds";
import { soundEngine } from "./SoundEngine";
import { KEY_CATEGORIES } from "../keySounds/keyMaps";
import { FakeAudioBuffer, FakeAudioContext } from "../../testing/FakeAudioContext";

// The real engine over the fake audio context, so the test sees the requests
// and the filled slots rather than calls into a mock.
vi.mock("./SoundEngine", async (importOriginal) => {
  const actual = await importOriginal<typeof import("./SoundEngine")>();
  const { FakeAudioContext: Fake } = await import("../../testing/FakeAudioContext");
  return { ...actual, soundEngine: new actual.SoundEngine({ createContext: Fake.factory }) };
});

let log: MockInstance<(...args: unknown[]) => void>;

beforeEach(() => {
  log = vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
});

/** Serves every path as its own name (decoded into a labelled buffer); listed paths fail. */
function serve(failing: string[] = []) {
  const fetch = vi.fn(async (url: string) =>
    failing.includes(url) ? new Response("", { status: 404 }) : new Response(url),
  );
  vi.stubGlobal("fetch", fetch);
  return fetch;
}

const label = (buffer: AudioBuffer | undefined) => (buffer as unknown as FakeAudioBuffer | undefined)?.label;
const loadedMessages = () =>
  log.mock.calls.filter((call) => call[0] === "[useBrimtone] Sounds loaded for profile:");

describe("loadProfileSounds", () => {
  it("requests the fifteen files of a profile at once and fills every slot", async () => {
    // Hold every response until all fifteen requests are out: none may wait for another.
    let release!: () => void;
    const held = new Promise<void>((resolve) => (release = resolve));
    const fetch = vi.fn(async (url: string) => {
      await held;
      return new Response(url);
    });
    vi.stubGlobal("fetch", fetch);
    const loading = loadProfileSounds("tabla");
    await vi.waitFor(() => expect(fetch).toHaveBeenCalledTimes(15));
    release();
    await loading;

    expect(fetch.mock.calls.map((call) => call[0])).toEqual([
      ...KEY_CATEGORIES.map((category) => `/sounds/tabla/${category}.wav`),
      "/sounds/tabla/mouse-click.wav",
      "/sounds/tabla/mouse-click.wav",
      "/sounds/tabla/mouse-scroll.wav",
      "/sounds/tabla/mouse-scroll.wav",
    ]);
    for (const category of KEY_CATEGORIES)
      expect(label(soundEngine.buffers.get(category)?.[0])).toBe(`/sounds/tabla/${category}.wav`);
    expect(label(soundEngine.mouseBuffers.get("right")?.[0])).toBe("/sounds/tabla/mouse-click.wav");
    expect(label(soundEngine.mouseBuffers.get("scroll-down")?.[0])).toBe("/sounds/tabla/mouse-scroll.wav");
    expect(loadedMessages()).toEqual([["[useBrimtone] Sounds loaded for profile:", "tabla"]]);
  });

  it("keeps the previous profile's sample where a new file fails, and still reports the profile", async () => {
    serve();
    await loadProfileSounds("tabla");
    serve(["/sounds/veena/enter.wav"]);
    await loadProfileSounds("veena");

    expect(label(soundEngine.buffers.get("enter")?.[0])).toBe("/sounds/tabla/enter.wav");
    expect(label(soundEngine.buffers.get("space")?.[0])).toBe("/sounds/veena/space.wav");
    expect(soundEngine.buffers.get("enter")).toHaveLength(1);
    expect(loadedMessages().at(-1)).toEqual(["[useBrimtone] Sounds loaded for profile:", "veena"]);
  });

  it.each(["", "unknown", "Tabla", "sounds/tabla"])("loads nothing for the unknown profile %j", async (id) => {
    const fetch = serve();
    const contexts = FakeAudioContext.created.length;
    await loadProfileSounds(id);
    expect(fetch).not.toHaveBeenCalled();
    expect(FakeAudioContext.created.length).toBe(contexts);
    expect(loadedMessages()).toEqual([]);
  });
});

describe("loadProfileSounds with a user pack", () => {
  const pack = userPack("my-pack", {
    name: "My Pack",
    keys: {
      KeyA: { press: [{ file: "sound file.ogg", start: 0, duration: 100 }] },
      Enter: { press: [{ file: "sound file.ogg", start: 100, duration: 100 }] },
    },
  });

  it("decodes the pack's files from the packs path, keeps the default mouse sounds and plays per key", async () => {
    const fetch = serve();
    await loadProfileSounds(pack.id, pack);
    expect(fetch.mock.calls.map((call) => call[0])).toEqual([
      "/packs/my-pack/sound%20file.ogg",
      "/sounds/nadayoga/mouse-click.wav",
      "/sounds/nadayoga/mouse-click.wav",
      "/sounds/nadayoga/mouse-scroll.wav",
      "/sounds/nadayoga/mouse-scroll.wav",
    ]);
    const [enter] = soundEngine.keySounds?.press("Enter") ?? [];
    expect(label(enter?.buffer)).toBe("/packs/my-pack/sound%20file.ogg");
    expect(enter).toMatchObject({ offset: 0.1, duration: 0.1 });
    expect(soundEngine.keySounds?.release("Enter")).toBeNull();

    // Choosing a built-in profile afterwards gives the keys back to the category samples.
    await loadProfileSounds("tabla");
    expect(soundEngine.keySounds).toBeNull();
  });

  it("ignores a pack that finishes loading after another profile was chosen", async () => {
    serve();
    const slow = loadProfileSounds(pack.id, pack);
    await loadProfileSounds("veena");
    await slow;
    expect(soundEngine.keySounds).toBeNull();
  });
});
