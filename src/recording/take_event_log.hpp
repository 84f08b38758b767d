#pragma once

// What the listener heard while a pack is being recorded: each key and counted mouse button
// going down or up, with the steady-clock time the listener saw it. The listener thread
// writes, the main thread reads once recording stops; no lock, no allocation, no waiting.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "capture/input_event.hpp"

namespace sonitap::recording {

struct LoggedInput {
  enum class Kind : std::uint8_t { KeyDown, KeyUp, LeftDown, LeftUp, RightDown, RightUp };
  Kind kind = Kind::KeyDown;
  std::uint16_t virtual_key = 0;
  std::int64_t time_ns = 0;
};

class TakeEventLog {
 public:
  static constexpr std::size_t kCapacity = 16384;  // about an hour of brisk typing

  // Main thread: starts a new log (the old one is dropped) or ends it.
  void arm() {
    count_.store(0, std::memory_order_relaxed);
    armed_.store(true, std::memory_order_release);
  }
  void disarm() { armed_.store(false, std::memory_order_release); }
  // Mouse buttons count only while the pointer is over the recorder's own click area.
  void count_clicks(bool on) { clicks_.store(on, std::memory_order_relaxed); }

  // Listener thread.
  void note(const capture::InputEvent& event, std::int64_t time_ns) noexcept {
    using Event = capture::InputEvent;
    if (!armed_.load(std::memory_order_acquire)) {
      buttons_down_ = 0;
      return;
    }
    LoggedInput input{LoggedInput::Kind::KeyDown, event.virtual_key, time_ns};
    const bool left = event.button == Event::Button::Left, right = event.button == Event::Button::Right;
    const std::uint8_t bit = left ? 1 : right ? 2 : 0;
    switch (event.kind) {
      case Event::Kind::KeyPress:
        break;
      case Event::Kind::KeyRelease:
        input.kind = LoggedInput::Kind::KeyUp;
        break;
      case Event::Kind::ButtonPress:
        if (!bit || !clicks_.load(std::memory_order_relaxed)) return;
        buttons_down_ |= bit;
        input.kind = left ? LoggedInput::Kind::LeftDown : LoggedInput::Kind::RightDown;
        break;
      case Event::Kind::ButtonRelease:
        // A counted press counts its release wherever the pointer has gone.
        if (!(buttons_down_ & bit)) return;
        buttons_down_ &= static_cast<std::uint8_t>(~bit);
        input.kind = left ? LoggedInput::Kind::LeftUp : LoggedInput::Kind::RightUp;
        break;
      default:
        return;
    }
    const std::size_t n = count_.load(std::memory_order_relaxed);
    if (n == kCapacity) return;
    slots_[n] = input;
    count_.store(n + 1, std::memory_order_release);
  }

  // Main thread: everything noted since arm().
  std::vector<LoggedInput> read() const {
    const std::size_t n = count_.load(std::memory_order_acquire);
    return {slots_.begin(), slots_.begin() + static_cast<std::ptrdiff_t>(n)};
  }

 private:
  std::array<LoggedInput, kCapacity> slots_{};
  std::atomic<std::size_t> count_{0};
  std::atomic<bool> armed_{false};
  std::atomic<bool> clicks_{false};
  std::uint8_t buttons_down_ = 0;  // listener thread only
};

}  // namespace sonitap::recording
