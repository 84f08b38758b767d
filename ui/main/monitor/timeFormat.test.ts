import { describe, expect, it } from "vitest";
import { formatClock, formatElapsed } from "./timeFormat";

describe("time texts", () => {
  it.each([
    [0, "00:00:00"],
    [59.9, "00:00:59"],
    [3661, "01:01:01"],
    [99 * 3600 + 59 * 60 + 59, "99:59:59"],
    [100 * 3600, "100:00:00"],
  ])("%s s of session shows %s", (seconds, text) => {
    expect(formatElapsed(seconds)).toBe(text);
  });

  it("log times use a 24-hour clock", () => {
    expect(formatClock(new Date(2024, 0, 2, 21, 5, 9).getTime())).toBe("21:05:09");
    expect(formatClock(new Date(2024, 0, 2, 0, 0, 0).getTime())).toBe("00:00:00");
  });
});
