#pragma once

// Where the floating keyboard sits: beside the pointer, on the pointer's monitor. Its window
// is only as large as the keyboard's panel plus room for the panel's shadow, and the host
// moves that window; the page draws the panel at a fixed place inside it.

#include "shell/app.hpp"

namespace sonitap::capture {

struct Point {
  int x = 0, y = 0;
  bool operator==(const Point&) const = default;
};

// Nominal size of the keyboard's panel, used for placement.
inline constexpr int kMiniKeyboardWidth = 139;
inline constexpr int kMiniKeyboardHeight = 60;
// Space kept between the panel and the pointer, and between the panel and the monitor's edges.
inline constexpr int kPointerGap = 24;
inline constexpr int kEdgeGap = 20;
// Room on every side of the panel inside its window for the panel's shadow: a 32 px blur
// fades out over up to 48 px, and it is 6 px down. The page draws the panel this far from
// the window's corner.
inline constexpr int kOverlayMargin = 56;
inline constexpr int kOverlayWidth = kMiniKeyboardWidth + 2 * kOverlayMargin;
inline constexpr int kOverlayHeight = kMiniKeyboardHeight + 2 * kOverlayMargin;

// Where the pointer is before its first move: far off, so the panel rests at the corner.
inline constexpr Point kPointerUnknown{-9999, -9999};

// Top-left corner of the panel for a pointer at (px, py) in an area of the given size with
// its origin at 0,0. The panel sits below and to the right of the pointer, flips to the other
// side where that would cross the edge margin, and is then kept inside the margins; in an
// area too small for that, the top-left margin wins.
Point place_mini_keyboard(int px, int py, int width, int height);

// Top-left corner on the desktop of the overlay window for a pointer at `pointer` on
// `monitor`.
Point overlay_window_position(Point pointer, const shell::Rect& monitor);

}  // namespace sonitap::capture
