import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFrameThrottle } from "./frameThrottle";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("frame throttle", () => {
  it("runs once in the next frame however often it was asked, and not after a cancel", () => {
    const callback = vi.fn();
    const throttle = createFrameThrottle(callback);
    throttle.request();
    throttle.request();
    expect(callback).not.toHaveBeenCalled();
    vi.advanceTimersByTime(20);
    expect(callback).toHaveBeenCalledTimes(1);

    throttle.request();
    throttle.cancel();
    vi.advanceTimersByTime(100);
    expect(callback).toHaveBeenCalledTimes(1);
  });

  it("keeps runs a minimum interval apart and still draws in a frame", () => {
    const callback = vi.fn();
    const throttle = createFrameThrottle(callback, { minIntervalMs: 125 });
    const frames = vi.spyOn(window, "requestAnimationFrame");
    throttle.request();
    vi.advanceTimersByTime(20);
    expect(callback).toHaveBeenCalledTimes(1);

    throttle.request();
    vi.advanceTimersByTime(90);
    expect(callback).toHaveBeenCalledTimes(1);
    throttle.request();
    vi.advanceTimersByTime(60);
    expect(callback).toHaveBeenCalledTimes(2);
    expect(frames).toHaveBeenCalledTimes(2);

    throttle.request();
    throttle.cancel();
    vi.advanceTimersByTime(500);
    expect(callback).toHaveBeenCalledTimes(2);
  });

  it("can run a frame later than asked, beside a drawing asked for at the same time", () => {
    const order: string[] = [];
    const now = createFrameThrottle(() => order.push("now"));
    const later = createFrameThrottle(() => order.push("later"), { laterFrames: 1 });
    later.request();
    now.request();
    vi.advanceTimersByTime(17);
    expect(order).toEqual(["now"]);
    vi.advanceTimersByTime(17);
    expect(order).toEqual(["now", "later"]);

    later.request();
    later.cancel();
    vi.advanceTimersByTime(100);
    expect(order).toEqual(["now", "later"]);
  });
});
