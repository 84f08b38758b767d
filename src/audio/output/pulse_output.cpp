#include "audio/output/pulse_output.hpp"

#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "audio/output/no_server_notice.hpp"
#include "audio/output/realtime_thread.hpp"

namespace sonitap::audio {
namespace {
constexpr std::size_t kFrameBytes = 2 * sizeof(float);

// Processor time of the calling thread, so a render step preempted by other programs does
// not count as our own slowness.
std::uint64_t thread_cpu_ns() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return std::uint64_t(t.tv_sec) * 1'000'000'000u + std::uint64_t(t.tv_nsec);
}
}  // namespace

PulseOutput::PulseOutput() : PulseOutput(Options{}) {}
PulseOutput::PulseOutput(Options options) : options_(options) {}
PulseOutput::~PulseOutput() { stop(); }

void PulseOutput::on_context_state(pa_context* c, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  switch (pa_context_get_state(c)) {
    case PA_CONTEXT_READY:
    case PA_CONTEXT_FAILED:
    case PA_CONTEXT_TERMINATED:
      if (pa_context_get_state(c) != PA_CONTEXT_READY && me->ready_.load()) {
        me->failed_ = true;
        if (me->on_failure_) me->on_failure_();
      }
      pa_threaded_mainloop_signal(me->loop_, 0);
      break;
    default:
      break;
  }
}

void PulseOutput::on_stream_state(pa_stream* s, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  switch (pa_stream_get_state(s)) {
    case PA_STREAM_READY:
    case PA_STREAM_FAILED:
    case PA_STREAM_TERMINATED:
      if (pa_stream_get_state(s) != PA_STREAM_READY && me->ready_.load() && !me->failed_.exchange(true)) {
        if (me->on_failure_) me->on_failure_();
      }
      pa_threaded_mainloop_signal(me->loop_, 0);
      break;
    default:
      break;
  }
}

void PulseOutput::on_underflow(pa_stream* s, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  if (me->flow_ != Flow::Playing) return;  // a resting stream runs dry on purpose
  me->underruns_.fetch_add(1, std::memory_order_relaxed);
  if (!me->policy_) return;
  const bool grew = me->policy_->underrun();
  me->audible_underruns_.store(me->policy_->audible_underruns(), std::memory_order_relaxed);
  me->render_underruns_.store(me->policy_->render_underruns(), std::memory_order_relaxed);
  if (grew) me->apply_target(s);
}

void PulseOutput::apply_target(pa_stream* s) {
  const std::size_t target = policy_->target();
  target_frames_.store(target, std::memory_order_relaxed);
  pa_buffer_attr attr = buffer_attr(target);
  if (pa_operation* op = pa_stream_set_buffer_attr(s, &attr, nullptr, nullptr)) pa_operation_unref(op);
}

void PulseOutput::on_write(pa_stream* s, std::size_t bytes, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  if (!me->realtime_tried_) {
    // Best effort: a real-time slot keeps rendering on time under load; without the
    // privilege the thread stays as it is. Asked from a helper thread, since RealtimeKit
    // answers over D-Bus and this thread must not wait.
    me->realtime_tried_ = true;
    me->realtime_request_ = std::thread([me, tid = gettid()] { me->realtime_ = make_thread_realtime(tid, 10); });
  }
  // A resting stream leaves the request open: wake() answers it.
  if (me->flow_ == Flow::Playing) me->write_requested(s, bytes);
}

void PulseOutput::write_requested(pa_stream* s, std::size_t bytes) {
  bool changed = false;
  bool scheduled = false;
  while (bytes >= kFrameBytes) {
    void* data = nullptr;
    std::size_t n = bytes;
    if (pa_stream_begin_write(s, &data, &n) < 0 || !data) break;
    n -= n % kFrameBytes;
    if (n == 0) {
      pa_stream_cancel_write(s);
      break;
    }
    auto* frames = static_cast<float*>(data);
    const std::size_t count = n / kFrameBytes;
    const std::uint64_t cpu_before = thread_cpu_ns();
    scheduled = render_(frames, count);
    const bool overran = double(thread_cpu_ns() - cpu_before) > double(count) / sample_rate_ * 1e9;
    // Whether sound is in flight decides if a later underrun could be heard.
    const bool sounding = audible(frames, n / sizeof(float));
    silent_frames_ = sounding ? 0 : silent_frames_ + count;
    if (policy_) changed |= policy_->rendered(count, sounding, overran);
    if (pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) break;
    bytes -= n;
  }
  if (changed) apply_target(s);
  if (!scheduled && double(silent_frames_) >= options_.rest_after_seconds * sample_rate_) rest(s);
}

void PulseOutput::rest(pa_stream* s) {
  flow_ = Flow::Resting;
  rest_started_us_ = pa_rtclock_now();
  rests_.fetch_add(1, std::memory_order_relaxed);
  if (cork_timer_) pa_context_rttime_restart(pa_stream_get_context(s), cork_timer_,
                                             rest_started_us_ + pa_usec_t(options_.cork_after_seconds * 1e6));
}

void PulseOutput::on_cork_time(pa_mainloop_api* api, pa_time_event* e, const struct timeval*, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  api->time_restart(e, nullptr);
  if (me->flow_ != Flow::Resting || !me->stream_) return;
  // What the server still holds is silence; corked, it stops asking and may rest too.
  if (pa_operation* op = pa_stream_cork(me->stream_, 1, nullptr, nullptr)) pa_operation_unref(op);
  me->flow_ = Flow::Corked;
}

void PulseOutput::on_wake(pa_mainloop_api*, pa_io_event*, int, pa_io_event_flags_t, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  me->wake_signal().clear();
  pa_stream* s = me->stream_;
  if (me->flow_ == Flow::Playing || !s || !me->ready_) return;
  if (me->flow_ == Flow::Corked) {
    // Uncorking and the data go out in order on one connection: no need to wait for it.
    if (pa_operation* op = pa_stream_cork(s, 0, nullptr, nullptr)) pa_operation_unref(op);
  } else if (me->cork_timer_) {
    pa_threaded_mainloop_get_api(me->loop_)->time_restart(me->cork_timer_, nullptr);
  }
  me->flow_ = Flow::Playing;
  me->silent_frames_ = 0;
  const double rested_s = double(pa_rtclock_now() - me->rest_started_us_) / 1e6;
  if (me->policy_ && me->policy_->rested(static_cast<std::size_t>(rested_s * me->sample_rate_))) me->apply_target(s);
  // What the server asked for while the stream rested can be written now, and the server
  // starts playing it as soon as it arrives.
  const std::size_t writable = pa_stream_writable_size(s);
  if (writable != static_cast<std::size_t>(-1)) me->write_requested(s, writable);
}

pa_buffer_attr PulseOutput::buffer_attr(std::size_t target_frames) const {
  pa_buffer_attr attr;
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = static_cast<std::uint32_t>(target_frames * kFrameBytes);
  attr.prebuf = static_cast<std::uint32_t>(options_.request_frames * kFrameBytes);
  attr.minreq = static_cast<std::uint32_t>(options_.request_frames * kFrameBytes);
  attr.fragsize = static_cast<std::uint32_t>(-1);
  return attr;
}

bool PulseOutput::start(double sample_rate, RenderFn render, FailureFn on_failure) {
  stop();
  render_ = std::move(render);
  on_failure_ = std::move(on_failure);
  failed_ = false;
  ready_ = false;
  sample_rate_ = sample_rate;
  flow_ = Flow::Playing;
  silent_frames_ = 0;
  loop_ = pa_threaded_mainloop_new();
  if (!loop_) return false;
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Sonitap");
  if (!context_) {
    teardown();
    return false;
  }
  pa_context_set_state_callback(context_, &PulseOutput::on_context_state, this);
  pa_threaded_mainloop_lock(loop_);
  bool ok = pa_context_connect(context_, options_.server, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0 &&
            pa_threaded_mainloop_start(loop_) >= 0;
  while (ok) {
    const pa_context_state_t st = pa_context_get_state(context_);
    if (st == PA_CONTEXT_READY) break;
    if (!PA_CONTEXT_IS_GOOD(st)) ok = false;
    else pa_threaded_mainloop_wait(loop_);
  }
  if (!ok) tell_no_sound_server_once();
  if (ok) watch_devices();
  if (ok) {
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, static_cast<std::uint32_t>(sample_rate), 2};
    pa_channel_map map;
    pa_channel_map_init_stereo(&map);
    stream_ = pa_stream_new(context_, "Sonitap", &spec, &map);
    ok = stream_ != nullptr;
  }
  if (ok) {
    pa_stream_set_state_callback(stream_, &PulseOutput::on_stream_state, this);
    pa_stream_set_write_callback(stream_, &PulseOutput::on_write, this);
    pa_stream_set_underflow_callback(stream_, &PulseOutput::on_underflow, this);
    pa_stream_set_moved_callback(stream_, &PulseOutput::on_moved, this);
    policy_.emplace(BufferPolicy::Options{options_.target_frames, options_.request_frames,
                                          options_.soft_max_target_frames, options_.max_target_frames,
                                          static_cast<std::size_t>(options_.quiet_seconds * sample_rate),
                                          static_cast<std::size_t>(options_.longest_quiet_seconds * sample_rate)});
    target_frames_ = options_.target_frames;
    underruns_ = 0;
    audible_underruns_ = 0;
    render_underruns_ = 0;
    rests_ = 0;
    pa_buffer_attr attr = buffer_attr(options_.target_frames);
    // No automatic timing updates: they cost every period a little more work while the
    // latency is asked for only now and then (latency() fetches it then).
    const auto flags = PA_STREAM_ADJUST_LATENCY;
    const std::string device(device_to_use(devices_.devices, devices_.chosen));  // "": the default
    ok = pa_stream_connect_playback(stream_, device.empty() ? nullptr : device.c_str(), &attr, flags, nullptr,
                                    nullptr) >= 0;
    while (ok) {
      const pa_stream_state_t st = pa_stream_get_state(stream_);
      if (st == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(st)) ok = false;
      else pa_threaded_mainloop_wait(loop_);
    }
  }
  if (ok) {
    pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
    wake_signal().clear();
    if (wake_signal().fd() >= 0)
      wake_event_ = api->io_new(api, wake_signal().fd(), PA_IO_EVENT_INPUT, &PulseOutput::on_wake, this);
    cork_timer_ = pa_context_rttime_new(context_, PA_USEC_INVALID, &PulseOutput::on_cork_time, this);
    ready_ = true;
    follow_choice();  // the default may have been named only now
    tell_devices();
  }
  pa_threaded_mainloop_unlock(loop_);
  if (!ok) teardown();
  return ok;
}

double PulseOutput::latency() const {
  if (!loop_ || !stream_ || !ready_) return 0;
  pa_threaded_mainloop_lock(loop_);
  // Ask the server for fresh timing; a server that does not answer soon leaves the last
  // known figure (the caller is the page's message handler and must not hang).
  if (pa_operation* op = pa_stream_update_timing_info(stream_, nullptr, nullptr)) {
    for (int waited_ms = 0; pa_operation_get_state(op) == PA_OPERATION_RUNNING && waited_ms < 50; ++waited_ms) {
      pa_threaded_mainloop_unlock(loop_);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      pa_threaded_mainloop_lock(loop_);
    }
    pa_operation_unref(op);
  }
  pa_usec_t usec = 0;
  int negative = 0;
  const bool ok = pa_stream_get_latency(stream_, &usec, &negative) >= 0;
  pa_threaded_mainloop_unlock(loop_);
  return ok && !negative ? double(usec) / 1e6 : 0;
}

void PulseOutput::stop() { teardown(); }

void PulseOutput::teardown() {
  if (!loop_) return;
  ready_ = false;
  pa_threaded_mainloop_lock(loop_);
  pa_mainloop_api* api = pa_threaded_mainloop_get_api(loop_);
  if (wake_event_) api->io_free(wake_event_);
  if (cork_timer_) api->time_free(cork_timer_);
  wake_event_ = nullptr;
  cork_timer_ = nullptr;
  forget_devices();
  if (stream_) {
    pa_stream_set_write_callback(stream_, nullptr, nullptr);
    pa_stream_set_state_callback(stream_, nullptr, nullptr);
    pa_stream_set_underflow_callback(stream_, nullptr, nullptr);
    pa_stream_disconnect(stream_);
    pa_stream_unref(stream_);
    stream_ = nullptr;
  }
  if (context_) {
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
  }
  pa_threaded_mainloop_unlock(loop_);
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
  loop_ = nullptr;
  if (realtime_request_.joinable()) realtime_request_.join();
  realtime_tried_ = false;
}

}  // namespace sonitap::audio
