#pragma once

// Where the pack recorder listens in on the input: every event the listener delivers is noted
// in the take's log (gate or not: the user is typing into the recorder), and while a pack is
// being recorded the program's own key sounds stay silent, so the microphone hears only the
// keyboard.

#include <atomic>
#include <memory>

#include "audio/key_sounds/key_voice_node.hpp"
#include "capture/input_sounder.hpp"
#include "capture/listener.hpp"
#include "recording/take_event_log.hpp"

namespace sonitap::recording {

class RecordingTap final : public capture::InputSounder {
 public:
  explicit RecordingTap(capture::InputSounder* sounder) : sounder_(sounder) {}

  TakeEventLog& log() { return log_; }
  // Main thread: the recorder is open (its input may be recording).
  void set_quiet(bool quiet) { quiet_.store(quiet, std::memory_order_relaxed); }

  // The platform listener, its events noted before they go on.
  std::unique_ptr<capture::Listener> listen_through(std::unique_ptr<capture::Listener> listener) {
    return std::make_unique<TappedListener>(std::move(listener), log_);
  }

  bool sound(const capture::InputEvent& event, bool silent) noexcept override {
    // Quiet input is taken care of whether or not the host plays input: the pages must not
    // play it either.
    const bool recording = quiet_.load(std::memory_order_relaxed);
    const bool taken = sounder_ != nullptr && sounder_->sound(event, silent || recording);
    return taken || recording;
  }

 private:
  class TappedListener final : public capture::Listener {
   public:
    TappedListener(std::unique_ptr<capture::Listener> inner, TakeEventLog& log) : inner_(std::move(inner)), log_(log) {}
    std::string listen(Callback callback) override {
      if (!inner_) return "no listener";
      return inner_->listen([this, callback = std::move(callback)](const capture::InputEvent& event) {
        log_.note(event, audio::key_input_clock_ns());
        callback(event);
      });
    }

   private:
    std::unique_ptr<capture::Listener> inner_;
    TakeEventLog& log_;
  };

  capture::InputSounder* sounder_;
  TakeEventLog log_;
  std::atomic<bool> quiet_{false};
};

}  // namespace sonitap::recording
