#include "capture/overlay_placement.hpp"

#include <algorithm>

namespace sonitap::capture {

namespace {

int limit(int value, int low, int high) { return std::max(low, std::min(value, high)); }

}  // namespace

Point place_mini_keyboard(int px, int py, int width, int height) {
  const int preferred_left = px + kPointerGap + kMiniKeyboardWidth > width - kEdgeGap
                                 ? px - kMiniKeyboardWidth - kPointerGap
                                 : px + kPointerGap;
  const int preferred_top = py + kPointerGap + kMiniKeyboardHeight > height - kEdgeGap
                                ? py - kMiniKeyboardHeight - kPointerGap
                                : py + kPointerGap;
  return {limit(preferred_left, kEdgeGap, width - kMiniKeyboardWidth - kEdgeGap),
          limit(preferred_top, kEdgeGap, height - kMiniKeyboardHeight - kEdgeGap)};
}

Point overlay_window_position(Point pointer, const shell::Rect& monitor) {
  const Point panel =
      place_mini_keyboard(pointer.x - monitor.x, pointer.y - monitor.y, monitor.width, monitor.height);
  return {monitor.x + panel.x - kOverlayMargin, monitor.y + panel.y - kOverlayMargin};
}

}  // namespace sonitap::capture
