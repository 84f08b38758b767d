import { describe, expect, it } from "vitest";
import { placeMiniKeyboard } from "./placement";

describe("floating keyboard placement", () => {
  it.each([
    // pointer x, y, window w, h → left, top
    ["before any pointer move, rests at the top-left margin", -9999, -9999, 1920, 1080, 20, 20],
    ["below and right of the pointer in open space", 500, 400, 1920, 1080, 524, 424],
    ["flips left near the right edge", 1800, 400, 1920, 1080, 1637, 424],
    ["flips above near the bottom edge", 500, 1000, 1920, 1080, 524, 916],
    ["bottom-right corner: above and left, inside the margins", 1919, 1079, 1920, 1080, 1756, 995],
    ["top-left corner keeps the margins", 0, 0, 1920, 1080, 24, 24],
    ["exactly fitting on the right stays right", 1737, 400, 1920, 1080, 1761, 424],
    ["one pixel more flips", 1738, 400, 1920, 1080, 1575, 424],
  ])("%s", (_name, px, py, w, h, left, top) => {
    expect(placeMiniKeyboard(px, py, w, h)).toEqual({ left, top });
  });

  it("keeps at least 20 px from both edges wherever the pointer is", () => {
    for (const [px, py] of [[1920, 1080], [1900, 5], [3, 1075], [960, 540]]) {
      const { left, top } = placeMiniKeyboard(px, py, 1920, 1080);
      expect(left).toBeGreaterThanOrEqual(20);
      expect(top).toBeGreaterThanOrEqual(20);
      expect(left + 139).toBeLessThanOrEqual(1900);
      expect(top + 60).toBeLessThanOrEqual(1060);
    }
  });

  it.each([[0], [90], [170], [500]])("in a window narrower than 179 px the left edge is 20 (pointer x %d)", (px) => {
    expect(placeMiniKeyboard(px, 50, 150, 90)).toEqual({ left: 20, top: 20 });
  });
});
