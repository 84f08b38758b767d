import { act, renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from "vitest";
import { DEFAULT_AUDIO_SETTINGS, type AudioSettings } from "../audio/settings/audioSettings";
import { soundEngine } from "../audio/engine/SoundEngine";
import { installFakeBridge, type FakeBridge } from "../testing/fakeBridge";
import { hostKeySounds, useBrimtone } from "./useBrimtone";
import { loadProfileSounds } from "../audio/engine/loadProfileSounds";

vi.mock("../audio/engine/loadProfileSounds", () => ({ loadProfileSounds: vi.fn(async () => {}) }));

let bridge: FakeBridge | undefined;
let renderCount = 0;
let log: MockInstance<(...args: unknown[]) => void>;
let engine: {
  play: MockInstance<typeof soundEngine.play>;
  playMouse: MockInstance<typeof soundEngine.playMouse>;
  markUserGestureReceived: MockInstance<typeof soundEngine.markUserGestureReceived>;
  updateSettings: MockInstance<typeof soundEngine.updateSettings>;
  init: MockInstance<typeof soundEngine.init>;
};

beforeEach(() => {
  vi.useFakeTimers();
  log = vi.spyOn(console, "log").mockImplementation(() => {});
  vi.spyOn(console, "warn").mockImplementation(() => {});
  engine = {
    play: vi.spyOn(soundEngine, "play").mockResolvedValue(undefined),
    playMouse: vi.spyOn(soundEngine, "playMouse").mockResolvedValue(undefined),
    markUserGestureReceived: vi.spyOn(soundEngine, "markUserGestureReceived").mockResolvedValue(undefined),
    updateSettings: vi.spyOn(soundEngine, "updateSettings").mockImplementation(() => {}),
    init: vi.spyOn(soundEngine, "init").mockResolvedValue(undefined),
  };
  vi.spyOn(soundEngine, "resumeForBackground").mockResolvedValue(undefined);
  vi.mocked(loadProfileSounds).mockClear();
});

afterEach(() => {
  bridge?.uninstall();
  bridge = undefined;
  vi.useRealTimers();
});

const settingsWith = (changes: Partial<AudioSettings> = {}): AudioSettings => ({ ...DEFAULT_AUDIO_SETTINGS, ...changes });

async function mount(changes: Partial<AudioSettings> = {}, { withBridge = true } = {}) {
  if (withBridge) bridge = installFakeBridge();
  const hook = renderHook(
    ({ settings }) => {
      renderCount++;
      return useBrimtone(settings);
    },
    { initialProps: { settings: settingsWith(changes) } },
  );
  await act(async () => {});
  return hook;
}

const act$ = (fn: () => void) => act(() => fn());
const pageKey = (type: "keydown" | "keyup", code: string, repeat = false) =>
  act$(() => void window.dispatchEvent(new KeyboardEvent(type, { code, repeat })));
const hostKey = (type: "keydown" | "keyup", code: string) =>
  act$(() => bridge!.hostEmit("global-key", { type, code, keycode: -1, rawcode: -1 }));
const hostMouse = (payload: object) => act$(() => bridge!.hostEmit("global-mouse", payload));
const pageMouse = (button: number) => act$(() => void window.dispatchEvent(new MouseEvent("mousedown", { button })));
const pageWheel = (deltaY: number) => act$(() => void window.dispatchEvent(new WheelEvent("wheel", { deltaY })));
// One frame of the page's frame clock (at most 30 a second).
const nextFrame = () => act$(() => vi.advanceTimersByTime(34));
const played = () => engine.play.mock.calls.map(([category, code]) => `${category}:${code}`);
const mouseSounds = () => engine.playMouse.mock.calls.map(([kind]) => kind);

describe("input the host has already sounded", () => {
  const hostPlayed = (payload: object) => act$(() => bridge!.hostEmit("global-key", { ...payload, played: true }));

  it("is counted and shown but not played again, keys, buttons and wheel alike", async () => {
    const { result } = await mount();
    hostPlayed({ type: "keydown", code: "KeyA", keycode: -1, rawcode: -1 });
    hostMouse({ type: "mousedown", button: 1, played: true });
    hostMouse({ type: "wheel", amount: 1, rotation: -1, direction: -1, played: true });
    nextFrame();
    expect(result.current.totalKeystrokes).toBe(1);
    expect(result.current.lastKey).toMatchObject({ code: "KeyA", category: "alpha" });
    expect(played()).toEqual([]);
    expect(mouseSounds()).toEqual([]);

    // Unmarked input is the page's to play, as before.
    hostKey("keydown", "KeyB");
    hostMouse({ type: "mousedown", button: 2 });
    expect(played()).toEqual(["alpha:KeyB"]);
    expect(mouseSounds()).toEqual(["right"]);
  });

  it("releases the host took are not played again; unmarked ones are the page's", async () => {
    const playRelease = vi.spyOn(soundEngine, "playRelease").mockResolvedValue(undefined);
    await mount();
    hostPlayed({ type: "keydown", code: "KeyA", keycode: -1, rawcode: -1 });
    hostPlayed({ type: "keyup", code: "KeyA", keycode: -1, rawcode: -1 });
    expect(playRelease).not.toHaveBeenCalled();
    hostKey("keydown", "KeyB");
    hostKey("keyup", "KeyB");
    expect(playRelease.mock.calls).toEqual([["KeyB"]]);
    playRelease.mockRestore();
  });

  it("leaves the page's own input to the host only while the host plays and capture is on", async () => {
    const hostPlays = vi.spyOn(hostKeySounds, "playsInput", "get").mockReturnValue(true);
    const { result, rerender } = await mount();
    // Before the host has sounded anything the page cannot know its listener works.
    pageKey("keydown", "KeyA");
    expect(played()).toEqual(["alpha:KeyA"]);

    hostPlayed({ type: "keydown", code: "KeyS", keycode: -1, rawcode: -1 });
    pageKey("keydown", "KeyD");
    pageMouse(0);
    expect(played()).toEqual(["alpha:KeyA"]);
    expect(mouseSounds()).toEqual([]);
    nextFrame();
    expect(result.current.totalKeystrokes).toBe(3);

    hostPlays.mockReturnValue(false);
    pageKey("keydown", "KeyF");
    hostPlays.mockReturnValue(true);
    rerender({ settings: settingsWith({ globalCapture: false }) });
    pageKey("keydown", "KeyG");
    expect(played()).toEqual(["alpha:KeyA", "alpha:KeyF", "alpha:KeyG"]);
    hostPlays.mockRestore();
  });
});

describe("key routing", () => {
  it("plays and counts a held key once across auto-repeat and both sources", async () => {
    const { result } = await mount();
    pageKey("keydown", "KeyA");
    pageKey("keydown", "KeyA", true);
    hostKey("keydown", "KeyA");
    hostKey("keydown", "KeyA");
    expect(played()).toEqual(["alpha:KeyA"]);
    nextFrame();
    expect(result.current.totalKeystrokes).toBe(1);

    hostKey("keyup", "KeyA");
    pageKey("keyup", "KeyA");
    hostKey("keydown", "KeyA");
    pageKey("keydown", "KeyA");
    expect(played()).toEqual(["alpha:KeyA", "alpha:KeyA"]);
    nextFrame();
    expect(result.current.totalKeystrokes).toBe(2);
    expect(engine.markUserGestureReceived.mock.invocationCallOrder.at(-1)).toBeLessThan(
      engine.play.mock.invocationCallOrder.at(-1)!,
    );
  });

  it("records shifted labels, and counts silent keys and presses with sound off", async () => {
    const { result, rerender } = await mount();
    pageKey("keydown", "ShiftLeft");
    nextFrame();
    expect(result.current.lastKey).toMatchObject({ code: "ShiftLeft", label: "SHIFT", category: "modifier" });
    pageKey("keydown", "Digit1");
    nextFrame();
    expect(result.current.lastKey).toMatchObject({ label: "!", category: "numeric" });
    pageKey("keyup", "ShiftLeft");
    pageKey("keyup", "Digit1");
    pageKey("keydown", "Digit1");
    nextFrame();
    expect(result.current.lastKey?.label).toBe("1");

    hostKey("keydown", "Delete");
    nextFrame();
    expect(result.current.lastKey).toMatchObject({ code: "Delete", label: "DEL", category: null });
    expect(played()).toEqual(["modifier:ShiftLeft", "numeric:Digit1", "numeric:Digit1"]);

    rerender({ settings: settingsWith({ enabled: false }) });
    hostKey("keydown", "KeyB");
    nextFrame();
    expect(result.current.totalKeystrokes).toBe(5);
    expect(engine.play).toHaveBeenCalledTimes(3);
    expect(log.mock.calls.map(String)).toContain(
      "[useBrimtone] global keydown skipped: enabled=false category=alpha code=KeyB",
    );
  });

  it("hands every press to the feed at once and draws presses made between two frames together", async () => {
    const { result } = await mount();
    const fed: string[] = [];
    const unsubscribe = result.current.presses.subscribe((press) => fed.push(press.label));
    const rendersBefore = renderCount;
    act$(() => {
      bridge!.hostEmit("global-key", { type: "keydown", code: "KeyQ", keycode: -1, rawcode: -1 });
      bridge!.hostEmit("global-key", { type: "keydown", code: "KeyW", keycode: -1, rawcode: -1 });
    });
    pageKey("keydown", "KeyE");
    expect(fed).toEqual(["Q", "W", "E"]);
    expect(result.current.totalKeystrokes).toBe(0);
    expect(renderCount).toBe(rendersBefore);

    nextFrame();
    expect(result.current.totalKeystrokes).toBe(3);
    expect(result.current.lastKey?.label).toBe("E");
    expect([...result.current.pressedCodes]).toEqual(["KeyQ", "KeyW", "KeyE"]);
    expect(result.current.presses.latest()?.label).toBe("E");
    unsubscribe();
  });

  it("draws nothing while the page is hidden and catches up when it is shown", async () => {
    const { result } = await mount();
    const visibility = vi.spyOn(document, "visibilityState", "get").mockReturnValue("hidden");
    act$(() => void document.dispatchEvent(new Event("visibilitychange")));
    // A hidden page's frames wait until it is shown again.
    const held: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => held.push(callback));
    const rendersBefore = renderCount;
    hostKey("keydown", "KeyZ");
    hostKey("keyup", "KeyZ");
    hostKey("keydown", "KeyX");
    act$(() => vi.advanceTimersByTime(5_000));
    expect(renderCount).toBe(rendersBefore);
    expect(held).toHaveLength(1);

    visibility.mockReturnValue("visible");
    act$(() => {
      document.dispatchEvent(new Event("visibilitychange"));
      held.splice(0).forEach((callback) => callback(performance.now()));
    });
    expect(result.current.totalKeystrokes).toBe(2);
    expect([...result.current.pressedCodes]).toEqual(["KeyX"]);
    // The rate, refreshed again now that the page is seen, in the clock's next frame.
    act$(() => vi.advanceTimersByTime(40));
    act$(() => held.splice(0).forEach((callback) => callback(performance.now())));
    expect(result.current.keysPerMinute).toBe(2);
  });

  it("publishes the held keys at most once per frame and only when they changed", async () => {
    const { result } = await mount();
    const initial = result.current.pressedCodes;
    pageKey("keydown", "KeyA");
    hostKey("keydown", "KeyS");
    expect(result.current.pressedCodes.size).toBe(0);
    nextFrame();
    expect([...result.current.pressedCodes]).toEqual(["KeyA", "KeyS"]);

    const lit = result.current.pressedCodes;
    pageKey("keyup", "KeyA");
    pageKey("keydown", "KeyA");
    nextFrame();
    expect(result.current.pressedCodes).toBe(lit);

    pageKey("keyup", "KeyA");
    hostKey("keyup", "KeyS");
    nextFrame();
    expect(result.current.pressedCodes.size).toBe(0);
    expect(initial.size).toBe(0);
  });

  it("counts presses of the last minute, refreshed every half second", async () => {
    const { result } = await mount({ enabled: false });
    const start = Date.now();
    let lastPress = start;
    for (let i = 0; i < 61; i++) {
      lastPress = Date.now();
      pageKey("keydown", "KeyK");
      pageKey("keyup", "KeyK");
      act$(() => vi.advanceTimersByTime(30_000 / 61));
    }
    const advanceTo = (time: number) => act$(() => vi.advanceTimersByTime(time - Date.now()));
    advanceTo(Date.now() + 500);
    expect(result.current.keysPerMinute).toBe(61);
    // Each press leaves the window 60 s after it was made, seen at the next refresh.
    advanceTo(start + 60_500);
    expect(result.current.keysPerMinute).toBeLessThan(61);
    advanceTo(lastPress + 59_400);
    expect(result.current.keysPerMinute).toBeGreaterThan(0);
    advanceTo(lastPress + 60_500);
    expect(result.current.keysPerMinute).toBe(0);
    expect(result.current.totalKeystrokes).toBe(61);
  });
});

describe("mouse routing", () => {
  it("maps each source's buttons and wheel directions", async () => {
    await mount();
    pageMouse(0);
    pageMouse(1);
    pageMouse(2);
    hostMouse({ type: "mousedown", button: 1 });
    hostMouse({ type: "mousedown", button: 3 });
    hostMouse({ type: "mousedown", button: 2 });
    hostMouse({ type: "mouseup", button: 1 });
    hostMouse({ type: "mousemove", x: 1, y: 2 });
    const wheelSteps: Array<() => void> = [
      () => pageWheel(-3),
      () => pageWheel(0),
      () => hostMouse({ type: "wheel", amount: 1, rotation: -1, direction: -1 }),
      () => hostMouse({ type: "wheel", amount: 1, rotation: 1, direction: 1 }),
      () => hostMouse({ type: "wheel", amount: 0, rotation: 0, direction: 0 }),
      () => hostMouse({ type: "wheel" }),
    ];
    for (const step of wheelSteps) {
      step();
      act$(() => vi.advanceTimersByTime(100));
    }
    expect(mouseSounds()).toEqual([
      "left",
      "right",
      "left",
      "right",
      "scroll-up",
      "scroll-down",
      "scroll-up",
      "scroll-down",
      "scroll-down",
      "scroll-down",
    ]);
  });

  it.each([
    ["page then page 20 ms later", [pageWheel, pageWheel], 20, 1],
    ["page then page 40 ms later", [pageWheel, pageWheel], 40, 2],
    ["page then host 10 ms later", [pageWheel, () => hostMouse({ type: "wheel", direction: 1 })], 10, 1],
    ["host then page 34 ms later", [() => hostMouse({ type: "wheel", direction: 1 }), pageWheel], 34, 1],
    ["host then host 35 ms later", [() => hostMouse({ type: "wheel", direction: 1 }), () => hostMouse({ type: "wheel" })], 35, 2],
  ])("throttles wheel steps across sources: %s", async (_, steps, gap, sounds) => {
    await mount();
    (steps[0] as (d: number) => void)(1);
    act$(() => vi.advanceTimersByTime(gap));
    (steps[1] as (d: number) => void)(1);
    expect(engine.playMouse).toHaveBeenCalledTimes(sounds);
  });

  it("plays nothing with sound off", async () => {
    await mount({ enabled: false });
    pageMouse(0);
    hostMouse({ type: "mousedown", button: 2 });
    pageWheel(1);
    expect(engine.playMouse).not.toHaveBeenCalled();
  });
});

describe("host upkeep", () => {
  it("runs the set-up chain and pushes the settings", async () => {
    const hookState = { hookRunning: true, nativeReady: true, eventsReceivedFromHook: 3, eventsSentToRenderer: 3 };
    bridge = installFakeBridge();
    bridge.answers.set("get_hook_state", hookState);
    const settings = settingsWith({ reverb: true });
    renderHook(() => useBrimtone(settings));
    await act(async () => {});

    expect(engine.init.mock.invocationCallOrder[0]).toBeLessThan(engine.updateSettings.mock.invocationCallOrder[0]);
    expect(engine.updateSettings).toHaveBeenCalledWith(settings);
    expect(bridge.emitted).toEqual([{ event: "renderer-ready" }]);
    expect(bridge.calls("set_global_capture")).toEqual([{ enabled: true }, { enabled: true }]);
    const lines = log.mock.calls.map((args) => args.join(" "));
    expect(lines).toContain("[useBrimtone] Main process hook state: " + JSON.stringify(hookState));
    expect(lines.indexOf("[useBrimtone] setup: calling soundEngine.init()")).toBeLessThan(
      lines.findIndex((l: string) => l.startsWith("[useBrimtone] setup: markUserGestureReceived done")),
    );
    expect(loadProfileSounds).toHaveBeenCalledWith("nadayoga");
  });

  it("loads a profile when it changes and on nothing else", async () => {
    const { rerender } = await mount();
    rerender({ settings: settingsWith({ volume: 0.2 }) });
    rerender({ settings: settingsWith({ activeProfile: "tabla", volume: 0.2 }) });
    rerender({ settings: settingsWith({ activeProfile: "tabla", volume: 0.3 }) });
    expect(vi.mocked(loadProfileSounds).mock.calls).toEqual([["nadayoga"], ["tabla"]]);
  });

  it("subscribes to host input only while global capture is on", async () => {
    const { rerender } = await mount({ globalCapture: false });
    expect([bridge!.listenerCount("global-key"), bridge!.listenerCount("global-mouse")]).toEqual([0, 0]);
    hostKey("keydown", "KeyA");
    expect(engine.play).not.toHaveBeenCalled();

    rerender({ settings: settingsWith({ globalCapture: true }) });
    await act(async () => {});
    expect([bridge!.listenerCount("global-key"), bridge!.listenerCount("global-mouse")]).toEqual([1, 1]);

    rerender({ settings: settingsWith({ globalCapture: false }) });
    expect([bridge!.listenerCount("global-key"), bridge!.listenerCount("global-mouse")]).toEqual([0, 0]);
  });

  it.each([
    [true, false, [{ enabled: false }]],
    [false, true, [{ enabled: true }]],
    [true, true, []],
    [false, false, []],
  ])("host running=%s with the setting %s sends %j", async (running, globalCapture, sent) => {
    await mount({ globalCapture });
    bridge!.invocations.length = 0;
    act$(() => bridge!.hostEmit("global-capture-state", { running }));
    expect(bridge!.calls("set_global_capture")).toEqual(sent);
  });

  it("routes page input without a desktop shell", async () => {
    const { result } = await mount({}, { withBridge: false });
    pageKey("keydown", "Enter");
    expect(played()).toEqual(["enter:Enter"]);
    nextFrame();
    expect(result.current.lastKey?.label).toBe("ENTER");
  });
});
