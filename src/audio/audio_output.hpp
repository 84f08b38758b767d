#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace sonitap::audio {

// Where rendered sound goes: the desktop's sound server, or a test double. The output owns
// the real-time thread and asks for interleaved stereo float frames.
class AudioOutput {
 public:
  // Called on the output's thread; must fill exactly `frames` frames.
  using RenderFn = std::function<void(float* interleaved, std::size_t frames)>;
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
};

}  // namespace sonitap::audio
