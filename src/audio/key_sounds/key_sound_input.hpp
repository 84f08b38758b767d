#pragma once

#include <atomic>

#include "audio/key_sounds/key_input_queue.hpp"
#include "audio/output/wake_signal.hpp"
#include "capture/input_sounder.hpp"

namespace sonitap::audio {

// The listener's way into the host's key sounds: events go into the render thread's queue
// while the host plays input itself (a table is in place, capture is wanted and the output
// runs); otherwise they are left to the page. Every queued event also wakes the output,
// which may be resting in silence.
class KeySoundInput final : public capture::InputSounder {
 public:
  bool sound(const capture::InputEvent& event, bool silent) noexcept override;

  KeyInputQueue& queue() { return queue_; }
  WakeSignal& wake_signal() { return wake_; }
  void set_engaged(bool engaged) { engaged_.store(engaged, std::memory_order_release); }
  bool engaged() const { return engaged_.load(std::memory_order_acquire); }

 private:
  KeyInputQueue queue_;
  WakeSignal wake_;
  std::atomic<bool> engaged_{false};
};

}  // namespace sonitap::audio
