#include "capture/overlay_follow.hpp"

#include <cmath>
#include <cstdint>

#include "capture/overlay_placement.hpp"

namespace sonitap::capture {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

std::uint64_t pack(Point p) {
  return (std::uint64_t{static_cast<std::uint32_t>(p.x)} << 32) | static_cast<std::uint32_t>(p.y);
}

Point unpack(std::uint64_t packed) {
  return {static_cast<std::int32_t>(static_cast<std::uint32_t>(packed >> 32)),
          static_cast<std::int32_t>(static_cast<std::uint32_t>(packed))};
}

int to_pixel(double v) {
  // Out-of-range or non-finite coordinates must not reach the integer conversion.
  if (!std::isfinite(v)) return kPointerUnknown.x;
  return static_cast<int>(std::floor(std::fmax(-1e6, std::fmin(v, 1e6))));
}

}  // namespace

void follow_pointer(shell::App& app, AppState& state, double x, double y) {
  state.pointerPosition.store(pack({to_pixel(x), to_pixel(y)}), kRelaxed);
  if (!state.miniKeyboardOverlayVisible.load(kRelaxed)) return;
  if (state.overlayMoveQueued.exchange(true, std::memory_order_acq_rel)) return;
  // Two references: small enough for std::function to hold without allocating.
  if (!app.post([&app, &state] {
        // An exchange, not a store: either the listener's next move sees the flag down and
        // queues again, or this read of the position sees that move (a plain store could let
        // the read overtake it and strand the window short of the pointer).
        state.overlayMoveQueued.exchange(false, std::memory_order_acq_rel);
        place_overlay(app, state);
      }))
    state.overlayMoveQueued.store(false, std::memory_order_release);
}

void place_overlay(shell::App& app, AppState& state) {
  shell::Window* overlay = app.window(shell::kOverlayWindow);
  if (!overlay) return;
  const std::uint64_t packed = state.pointerPosition.load(kRelaxed);
  const Point pointer = packed == AppState::kNoPointer ? kPointerUnknown : unpack(packed);
  const auto monitor = overlay->monitor_at(pointer.x, pointer.y);
  if (!monitor) return;
  const Point at = overlay_window_position(pointer, *monitor);
  overlay->move_to(at.x, at.y);
}

}  // namespace sonitap::capture
