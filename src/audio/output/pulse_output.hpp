#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <pulse/def.h>
#include <pulse/mainloop-api.h>

#include "audio/output/audio_output.hpp"
#include "audio/output/buffer_policy.hpp"

struct pa_threaded_mainloop;
struct pa_context;
struct pa_stream;
struct pa_buffer_attr;
struct pa_sink_info;
struct pa_server_info;

namespace sonitap::audio {

// Output to the desktop sound server through libpulse (PulseAudio, or PipeWire's pulse
// service). The stream asks for a small target buffer and lets the server lower the sink's
// latency to match; rendering happens in libpulse's own thread, inside the write request.
//
// In silence the stream rests: once nothing has sounded for a moment and nothing is
// scheduled, it stops answering the server's requests (the server plays out what it holds
// and waits), and after a longer rest it is corked so the server rests too. wake() brings
// it back at once: the thread renders and writes what the server may take straight away,
// which the server plays as soon as it arrives.
class PulseOutput final : public AudioOutput {
 public:
  struct Options {
    std::size_t target_frames = 256;  // total buffering asked for at first (about 5.8 ms at 44.1 kHz)
    std::size_t request_frames = 128;  // how much the server asks for at a time
    // An underrun that could be heard (a busy machine) raises the buffering by one request,
    // up to the soft limit, and past it up to the hard one only while they repeat; a quiet
    // spell without any brings it back down (see BufferPolicy).
    std::size_t soft_max_target_frames = 512;
    std::size_t max_target_frames = 1024;
    double quiet_seconds = 10;
    double longest_quiet_seconds = 300;  // the spell a step down waits for after step downs kept failing
    // Silence, with nothing scheduled or sounding, before the stream rests: long enough not
    // to rest between the sounds of a burst, short enough to rest between keys at 2/s.
    double rest_after_seconds = 0.05;
    double cork_after_seconds = 2;     // rest before the stream is corked
    const char* server = nullptr;  // null: the default server
  };
  PulseOutput();
  explicit PulseOutput(Options options);
  ~PulseOutput() override;

  bool start(double sample_rate, RenderFn render, FailureFn on_failure) override;
  void stop() override;
  double latency() const override;
  std::string name() const override { return "pulse"; }
  // Every underrun the server reported, and those of them that could be heard.
  std::size_t underruns() const override { return underruns_.load(std::memory_order_relaxed); }
  std::size_t audible_underruns() const override { return audible_underruns_.load(std::memory_order_relaxed); }
  std::size_t buffered_frames() const override { return target_frames(); }
  std::size_t render_underruns() const override { return render_underruns_.load(std::memory_order_relaxed); }
  std::size_t rests() const override { return rests_.load(std::memory_order_relaxed); }
  std::size_t target_frames() const { return target_frames_.load(std::memory_order_relaxed); }
  bool realtime() const { return realtime_.load(std::memory_order_relaxed); }

  // The server's sinks, followed while the output runs: the stream plays on the chosen one
  // while it is there and on the server's default otherwise, and moves back when it returns.
  void choose_device(std::string name) override;
  OutputDevices devices() const override;
  void on_devices_changed(OutputDevicesFn fn) override { on_devices_ = std::move(fn); }

 private:
  static void on_context_state(pa_context* c, void* self);
  static void on_stream_state(pa_stream* s, void* self);
  static void on_write(pa_stream* s, std::size_t bytes, void* self);
  static void on_underflow(pa_stream* s, void* self);
  static void on_wake(pa_mainloop_api* api, pa_io_event* e, int fd, pa_io_event_flags_t events, void* self);
  static void on_cork_time(pa_mainloop_api* api, pa_time_event* e, const struct timeval* tv, void* self);
  void teardown();
  // Device list and choice (pulse_output_devices.cpp): on the output thread, or under the
  // loop's lock.
  static void on_server_event(pa_context* c, pa_subscription_event_type_t type, std::uint32_t index, void* self);
  static void on_sink_info(pa_context* c, const pa_sink_info* info, int eol, void* self);
  static void on_server_info(pa_context* c, const pa_server_info* info, void* self);
  static void on_moved(pa_stream* s, void* self);
  static void on_move_done(pa_context* c, int success, void* self);
  void watch_devices();
  void list_devices();
  void follow_choice();
  void tell_devices();
  void forget_devices();
  void write_requested(pa_stream* s, std::size_t bytes);
  void rest(pa_stream* s);
  void apply_target(pa_stream* s);
  pa_buffer_attr buffer_attr(std::size_t target_frames) const;

  Options options_;
  RenderFn render_;
  FailureFn on_failure_;
  pa_threaded_mainloop* loop_ = nullptr;
  pa_context* context_ = nullptr;
  pa_stream* stream_ = nullptr;
  bool realtime_tried_ = false;
  std::thread realtime_request_;
  std::optional<BufferPolicy> policy_;  // output thread only
  enum class Flow { Playing, Resting, Corked };
  Flow flow_ = Flow::Playing;            // output thread only
  std::size_t silent_frames_ = 0;        // output thread only: rendered since the last audible one
  std::uint64_t rest_started_us_ = 0;    // output thread only
  double sample_rate_ = 44100;
  pa_io_event* wake_event_ = nullptr;
  pa_time_event* cork_timer_ = nullptr;
  OutputDevices devices_;               // the choice survives a restart, the rest does not
  OutputDevices told_;                  // as last told to on_devices_
  OutputDevicesFn on_devices_;
  std::string default_device_;          // the server's default sink
  std::string moving_to_;               // a move asked for and not yet answered
  std::vector<OutputDevice> listing_;   // sinks of the listing under way
  bool listing_under_way_ = false;
  bool list_again_ = false;
  std::atomic<std::size_t> render_underruns_{0};
  std::atomic<std::size_t> rests_{0};
  std::atomic<std::size_t> target_frames_{0};
  std::atomic<bool> realtime_{false};
  std::atomic<bool> ready_{false};
  std::atomic<bool> failed_{false};
  std::atomic<std::size_t> underruns_{0};
  std::atomic<std::size_t> audible_underruns_{0};
};

}  // namespace sonitap::audio
