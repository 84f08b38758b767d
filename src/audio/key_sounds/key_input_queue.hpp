#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

namespace sonitap::audio {

// One input event on its way from the listener thread to the render thread, reduced to
// what the key sound rules read.
struct KeyInput {
  enum class Kind : std::uint8_t {
    KeyDown,
    KeyUp,
    LeftButton,
    RightButton,
    WheelUp,
    WheelDown,
    LeftButtonUp,
    RightButtonUp
  };
  Kind kind = Kind::KeyDown;
  std::uint8_t virtual_key = 0;  // KeyDown / KeyUp
  bool silent = false;           // counts for the rules but never sounds (muted)
  std::int64_t time_ns = 0;      // steady clock, when the listener saw it
};

// Fixed-size single-producer single-consumer ring: the listener thread pushes, the render
// thread pops. Neither side locks, waits or allocates; a full ring refuses the event, so
// the page plays that one instead.
class KeyInputQueue {
 public:
  static constexpr std::size_t kCapacity = 256;

  bool push(const KeyInput& input) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head - tail_.load(std::memory_order_acquire) == kCapacity) return false;
    slots_[head % kCapacity] = input;
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  bool pop(KeyInput& out) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail == head_.load(std::memory_order_acquire)) return false;
    out = slots_[tail % kCapacity];
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

 private:
  std::array<KeyInput, kCapacity> slots_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
};

}  // namespace sonitap::audio
