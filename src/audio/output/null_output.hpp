#pragma once

#include <mutex>
#include <vector>

#include "audio/output/audio_output.hpp"

namespace sonitap::audio {

// An output without a device: frames are rendered only when pull() asks, on the caller's
// thread. For tests and benchmarks.
class NullOutput final : public AudioOutput {
 public:
  explicit NullOutput(bool can_start = true) : can_start_(can_start) {}
  bool start(double sample_rate, RenderFn render, FailureFn on_failure) override;
  void stop() override;
  double latency() const override { return 0; }
  std::string name() const override { return "null"; }

  bool running() const;
  // Renders `frames` interleaved stereo frames (silence when not started).
  std::vector<float> pull(std::size_t frames);
  // Reports a device failure as a real back end would.
  void fail();
  // Whether the device is there for the next start (a sound server coming and going).
  void set_can_start(bool can_start);

 private:
  bool can_start_;  // under mutex_
  mutable std::mutex mutex_;
  RenderFn render_;
  FailureFn on_failure_;
};

}  // namespace sonitap::audio
