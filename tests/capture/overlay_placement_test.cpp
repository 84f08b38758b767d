// Where the floating keyboard's panel and window go for a pointer position.
#include "capture/overlay_placement.hpp"

#include <gtest/gtest.h>

namespace sonitap::capture {
namespace {

struct PlacementCase {
  const char* name;
  int px, py, width, height;
  Point panel;
};

TEST(MiniKeyboardPlacement, BesidePointerFlippedAtEdgesInsideMargins) {
  const PlacementCase cases[] = {
      {"before any pointer move, rests at the top-left margin", -9999, -9999, 1920, 1080, {20, 20}},
      {"below and right of the pointer in open space", 500, 400, 1920, 1080, {524, 424}},
      {"flips left near the right edge", 1800, 400, 1920, 1080, {1637, 424}},
      {"flips above near the bottom edge", 500, 1000, 1920, 1080, {524, 916}},
      {"bottom-right corner: above and left, inside the margins", 1919, 1079, 1920, 1080, {1756, 995}},
      {"top-left corner keeps the margins", 0, 0, 1920, 1080, {24, 24}},
      {"exactly fitting on the right stays right", 1737, 400, 1920, 1080, {1761, 424}},
      {"one pixel more flips", 1738, 400, 1920, 1080, {1575, 424}},
      {"an area narrower than 179 px keeps the left margin (x 0)", 0, 50, 150, 90, {20, 20}},
      {"an area narrower than 179 px keeps the left margin (x 170)", 170, 50, 150, 90, {20, 20}},
      {"an area narrower than 179 px keeps the left margin (x 500)", 500, 50, 150, 90, {20, 20}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(place_mini_keyboard(c.px, c.py, c.width, c.height), c.panel) << c.name;
}

TEST(MiniKeyboardPlacement, KeepsTwentyPixelsFromEveryEdge) {
  for (const Point p : {Point{1920, 1080}, Point{1900, 5}, Point{3, 1075}, Point{960, 540}}) {
    const Point at = place_mini_keyboard(p.x, p.y, 1920, 1080);
    EXPECT_GE(at.x, 20);
    EXPECT_GE(at.y, 20);
    EXPECT_LE(at.x + kMiniKeyboardWidth, 1900);
    EXPECT_LE(at.y + kMiniKeyboardHeight, 1060);
  }
}

TEST(MiniKeyboardPlacement, WindowSurroundsThePanelOnThePointersMonitor) {
  // A second monitor right of the first: the panel is placed within it, the window one
  // margin up and left of the panel.
  const shell::Rect second{1920, 0, 1600, 1000};
  EXPECT_EQ(overlay_window_position({2420, 400}, second), (Point{1920 + 524 - 56, 424 - 56}));
  // Its bottom-right corner: flipped above and left of the pointer.
  EXPECT_EQ(overlay_window_position({3519, 999}, second), (Point{3519 - 24 - 139 - 56, 999 - 24 - 60 - 56}));
  EXPECT_EQ(overlay_window_position(kPointerUnknown, shell::Rect{0, 0, 1600, 1000}), (Point{20 - 56, 20 - 56}));
}

}  // namespace
}  // namespace sonitap::capture
