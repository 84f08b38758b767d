import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFrameLane, type FrameLane } from "./frameLanes";

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe("frame lanes", () => {
  const ran: string[][] = [];
  const lanes: FrameLane[] = [];
  let thisFrame: string[] = [];
  const lane = (name: string, first = false) => {
    const made = createFrameLane(() => thisFrame.push(name), { first });
    lanes.push(made);
    return made;
  };
  const frames = (count: number) => {
    for (let i = 0; i < count; i++) {
      thisFrame = [];
      vi.advanceTimersByTime(17);
      ran.push(thisFrame);
    }
    return ran.splice(0).map((names) => names.join(",") || "-");
  };
  afterEach(() => lanes.splice(0).forEach((made) => made.cancel()));

  it("runs one lane per frame, oldest request first, each once however often asked", () => {
    const [a, b, c] = [lane("a"), lane("b"), lane("c")];
    b.request();
    a.request();
    b.request();
    c.request();
    expect(frames(4)).toEqual(["b", "a", "c", "-"]);
  });

  it("puts the first lane ahead, never in two frames running while others wait", () => {
    const [keys, count, last] = [lane("keys", true), lane("count"), lane("last")];
    count.request();
    last.request();
    keys.request();
    expect(frames(1)).toEqual(["keys"]);
    keys.request();
    expect(frames(4)).toEqual(["count", "keys", "last", "-"]);
    keys.request();
    expect(frames(2)).toEqual(["keys", "-"]);
  });

  it("runs nothing for a cancelled lane and asks for no frame when none waits", () => {
    const [a, b] = [lane("a"), lane("b")];
    a.request();
    b.request();
    a.cancel();
    expect(frames(2)).toEqual(["b", "-"]);
    const asked = vi.spyOn(window, "requestAnimationFrame");
    b.request();
    b.cancel();
    expect(frames(3)).toEqual(["-", "-", "-"]);
    expect(asked).toHaveBeenCalledTimes(1);
  });
});
