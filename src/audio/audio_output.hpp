#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <utility>

#include "audio/output_devices.hpp"
#include "audio/wake_signal.hpp"

namespace sonitap::audio {

// Where rendered sound goes: the desktop's sound server, or a test double. The output owns
// the real-time thread and asks for interleaved stereo float frames.
class AudioOutput {
 public:
  // Called on the output's thread; must fill exactly `frames` frames. True while something
  // is scheduled that may sound later without new input (the output must not rest then).
  using RenderFn = std::function<bool(float* interleaved, std::size_t frames)>;
  // Called on the output's thread when a started output stops working (the server went
  // away). It must not call back into the output: note the failure and return.
  using FailureFn = std::function<void()>;

  virtual ~AudioOutput() = default;
  // Opens the device and starts calling `render`. False when no output can be opened.
  virtual bool start(double sample_rate, RenderFn render, FailureFn on_failure) = 0;
  // Stops calling `render` before it returns. Safe to call when not started.
  virtual void stop() = 0;
  // Seconds from a rendered frame to the speaker, as far as the back end knows.
  virtual double latency() const = 0;
  virtual std::string name() const = 0;
  // Times the output ran short since it started, those of them that could be heard, and
  // the frames it buffers ahead now (0 when it does not know).
  virtual std::size_t underruns() const { return 0; }
  virtual std::size_t audible_underruns() const { return 0; }
  virtual std::size_t buffered_frames() const { return 0; }
  // Underruns that came after our own render step ran past its time, and how often the
  // output rested in silence.
  virtual std::size_t render_underruns() const { return 0; }
  virtual std::size_t rests() const { return 0; }

  // The device to play on, by name ("" for the system default), kept across starts. One
  // chosen while the output runs takes over at once; one the server does not have leaves
  // the default playing until it appears. Not from the render thread.
  virtual void choose_device(std::string name) { chosen_device_ = std::move(name); }
  // The server's devices and the choice; without a server only the choice is known.
  virtual OutputDevices devices() const {
    OutputDevices state;
    state.chosen = chosen_device_;
    return state;
  }
  // Told (on the output's thread, or the chooser's) when devices() changes. Set before start.
  virtual void on_devices_changed(OutputDevicesFn) {}

  // Sound may be waiting (new input, new commands): an output resting in silence starts
  // again at once. Any thread; never locks, waits or allocates.
  void wake() noexcept { wake_signal_->raise(); }
  // The signal wake() raises, shared with whoever else wakes this output (the listener's
  // side). Set before start; it must outlive the output.
  void use_wake_signal(WakeSignal& signal) { wake_signal_ = &signal; }

 protected:
  WakeSignal& wake_signal() { return *wake_signal_; }

 private:
  std::string chosen_device_;
  WakeSignal own_wake_signal_;
  WakeSignal* wake_signal_ = &own_wake_signal_;
};

}  // namespace sonitap::audio
