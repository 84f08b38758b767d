import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { frameClock, FRAME_MS, FRAMES_PER_SECOND } from "./frameClock";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("frame clock", () => {
  it("runs work asked for several times once, in the next frame, all of it together, and none after a cancel", () => {
    const frames: string[][] = [];
    let current: string[] = [];
    const a = vi.fn(() => current.push("a"));
    const b = vi.fn(() => current.push("b"));
    const c = vi.fn(() => current.push("c"));
    const frame = vi.spyOn(window, "requestAnimationFrame");
    frameClock.request(a);
    frameClock.request(b);
    frameClock.request(a);
    frameClock.request(c);
    frameClock.cancel(c);
    vi.advanceTimersByTime(20);
    frames.push(current);
    current = [];
    expect(frames).toEqual([["a", "b"]]);
    expect(frameClock.frames()).toBeGreaterThan(0);
    // Nothing asked, nothing run: no display frame is asked for either.
    frame.mockClear();
    vi.advanceTimersByTime(1000);
    expect(frame).not.toHaveBeenCalled();
    expect(current).toEqual([]);
  });

  it("runs at most its rate while work keeps coming, and work asked within a frame waits for it", () => {
    const before = frameClock.frames();
    const times: number[] = [];
    const work = (now: number) => void times.push(now);
    // Work asked every 5 ms for one second: frames come a display frame short of 1/30 s apart at least.
    for (let t = 0; t < 1000; t += 5) {
      frameClock.request(work);
      vi.advanceTimersByTime(5);
    }
    const gaps = times.slice(1).map((time, i) => time - times[i]);
    expect(Math.min(...gaps)).toBeGreaterThanOrEqual(FRAME_MS - 4);
    expect(times.length).toBeGreaterThanOrEqual(FRAMES_PER_SECOND - 5);
    expect(frameClock.frames() - before).toBe(times.length);
  });

  it("runs work asked for a moment in the first frame at or near it, beside the frame's other work", () => {
    const seen: Array<[string, number]> = [];
    const start = performance.now();
    frameClock.requestAt((now) => seen.push(["later", now - start]), start + 250);
    vi.advanceTimersByTime(200);
    expect(seen).toEqual([]);
    frameClock.request((now) => seen.push(["now", now - start]));
    vi.advanceTimersByTime(100);
    // The later work came within half a frame of its moment and shared that frame with the other.
    expect(seen.map(([name]) => name).sort()).toEqual(["later", "now"]);
    const [[, nowAt], [, laterAt]] = seen;
    expect(laterAt).toBeGreaterThanOrEqual(250 - FRAME_MS / 2);
    expect(laterAt).toBeLessThanOrEqual(250 + FRAME_MS);
    expect(nowAt).toBeLessThanOrEqual(laterAt);
  });

  it("lays out one box a frame, oldest first, beside any work that only repaints", () => {
    const frames: string[][] = [];
    let current: string[] = [];
    const work = (name: string) => () => void current.push(name);
    const [counter, lastKey, log, key] = ["counter", "lastKey", "log", "key"].map(work);
    frameClock.request(log, { layout: true });
    frameClock.request(counter, { layout: true });
    frameClock.request(key);
    // Asked for by a frame's own work: joins that frame when it laid nothing out yet.
    frameClock.request(() => {
      current.push("publish");
      frameClock.request(lastKey, { layout: true });
    });
    for (let i = 0; i < 5; i++) {
      vi.advanceTimersByTime(34);
      if (current.length) frames.push(current);
      current = [];
    }
    expect(frames).toEqual([["log", "key", "publish"], ["counter"], ["lastKey"]]);
  });

  it("waits while the page draws no frames, then draws what was asked meanwhile once", () => {
    const held: FrameRequestCallback[] = [];
    vi.spyOn(window, "requestAnimationFrame").mockImplementation((callback) => held.push(callback));
    const work = vi.fn();
    frameClock.request(work);
    frameClock.request(work);
    vi.advanceTimersByTime(5000);
    expect(work).not.toHaveBeenCalled();
    expect(held).toHaveLength(1);
    held[0](performance.now());
    expect(work).toHaveBeenCalledTimes(1);
  });
});
