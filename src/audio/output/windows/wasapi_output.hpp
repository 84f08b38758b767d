#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <future>
#include <mutex>
#include <string>
#include <thread>

#include "audio/output/audio_output.hpp"
#include "audio/output/buffer_policy.hpp"

namespace sonitap::audio {

// Output to the Windows audio engine through WASAPI in shared mode, event-driven: the engine
// signals every period and the render thread tops the stream's buffer up to the target.
// IAudioClient3 gives the smallest period the device allows when the graph renders at the
// engine's own rate; otherwise IAudioClient with the engine's conversion and its default
// period. The thread runs in the "Pro Audio" class of the multimedia scheduler (MMCSS).
//
// Buffering and rest follow the Linux output: the target starts small and BufferPolicy grows
// it after audible underruns; in silence the thread stops rendering (the engine plays out
// what it holds and then silence), and after a longer rest the stream is stopped so the
// engine rests too. wake() brings it back at once.
class WasapiOutput final : public AudioOutput {
 public:
  struct Options {
    std::size_t target_frames = 256;  // at least one device period is buffered, whatever this says
    std::size_t soft_max_target_frames = 512;
    std::size_t max_target_frames = 1024;
    double quiet_seconds = 10;
    double longest_quiet_seconds = 300;
    double rest_after_seconds = 0.05;
    double stop_after_seconds = 2;  // rest before the stream itself is stopped
  };
  WasapiOutput();
  explicit WasapiOutput(Options options);
  ~WasapiOutput() override;

  // The rate the engine mixes the default device at (0 when no device answers): rendering
  // at it allows the smallest period.
  static double engine_sample_rate();

  bool start(double sample_rate, RenderFn render, FailureFn on_failure) override;
  void stop() override;
  double latency() const override;
  std::string name() const override { return "wasapi"; }
  std::size_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }
  std::size_t audible_underruns() const override { return audible_underruns_.load(std::memory_order_relaxed); }
  std::size_t buffered_frames() const override { return target_frames_.load(std::memory_order_relaxed); }
  std::size_t render_underruns() const override { return render_underruns_.load(std::memory_order_relaxed); }
  std::size_t rests() const override { return rests_.load(std::memory_order_relaxed); }
  // The device period in frames, whether IAudioClient3 chose it, and whether the thread got
  // its MMCSS class.
  std::size_t period_frames() const { return period_frames_.load(std::memory_order_relaxed); }
  bool low_latency_client() const { return low_latency_.load(std::memory_order_relaxed); }
  bool pro_audio_thread() const { return pro_audio_.load(std::memory_order_relaxed); }

  // The render endpoints by their id, described by their friendly names. A choice made while
  // the output runs reopens the stream on that device.
  void choose_device(std::string name) override;
  OutputDevices devices() const override;
  void on_devices_changed(OutputDevicesFn fn) override { on_devices_ = std::move(fn); }

 private:
  struct Stream;
  void run(double sample_rate, std::promise<bool>* started);
  void tell_devices();

  Options options_;
  RenderFn render_;
  FailureFn on_failure_;
  std::thread thread_;
  void* stop_event_ = nullptr;    // HANDLE: the thread ends
  void* reopen_event_ = nullptr;  // HANDLE: the chosen device changed
  mutable std::mutex devices_mutex_;
  OutputDevices devices_;
  OutputDevicesFn on_devices_;
  std::atomic<double> latency_s_{0};
  std::atomic<std::size_t> period_frames_{0};
  std::atomic<bool> low_latency_{false};
  std::atomic<bool> pro_audio_{false};
  std::atomic<std::size_t> target_frames_{0};
  std::atomic<std::size_t> underruns_{0};
  std::atomic<std::size_t> audible_underruns_{0};
  std::atomic<std::size_t> render_underruns_{0};
  std::atomic<std::size_t> rests_{0};
};

}  // namespace sonitap::audio
