#include "audio/pulse_output.hpp"

#include <pthread.h>
#include <pulse/pulseaudio.h>
#include <sched.h>

#include <algorithm>

namespace sonitap::audio {
namespace {
constexpr std::size_t kFrameBytes = 2 * sizeof(float);
}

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

void PulseOutput::on_underflow(pa_stream*, void* self) {
  static_cast<PulseOutput*>(self)->underruns_.fetch_add(1, std::memory_order_relaxed);
}

void PulseOutput::on_write(pa_stream* s, std::size_t bytes, void* self) {
  auto* me = static_cast<PulseOutput*>(self);
  if (!me->realtime_tried_) {
    // Best effort: a real-time slot keeps rendering on time under load; without the
    // privilege the thread stays as it is.
    me->realtime_tried_ = true;
    sched_param p{};
    p.sched_priority = 10;
    me->realtime_ = pthread_setschedparam(pthread_self(), SCHED_FIFO, &p) == 0;
  }
  const std::size_t underruns = me->underruns_.load(std::memory_order_relaxed);
  if (underruns != me->handled_underruns_) {
    // The machine could not keep up with this little buffering: take a little more.
    me->handled_underruns_ = underruns;
    const std::size_t target = me->target_frames_.load(std::memory_order_relaxed);
    if (target < me->options_.max_target_frames) {
      const std::size_t next = std::min(me->options_.max_target_frames, target + me->options_.request_frames);
      me->target_frames_.store(next, std::memory_order_relaxed);
      pa_buffer_attr attr = me->buffer_attr(next);
      if (pa_operation* op = pa_stream_set_buffer_attr(s, &attr, nullptr, nullptr)) pa_operation_unref(op);
    }
  }
  while (bytes >= kFrameBytes) {
    void* data = nullptr;
    std::size_t n = bytes;
    if (pa_stream_begin_write(s, &data, &n) < 0 || !data) return;
    n -= n % kFrameBytes;
    if (n == 0) {
      pa_stream_cancel_write(s);
      return;
    }
    me->render_(static_cast<float*>(data), n / kFrameBytes);
    if (pa_stream_write(s, data, n, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    bytes -= n;
  }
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
    target_frames_ = options_.target_frames;
    handled_underruns_ = underruns_ = 0;
    pa_buffer_attr attr = buffer_attr(options_.target_frames);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                      PA_STREAM_INTERPOLATE_TIMING);
    ok = pa_stream_connect_playback(stream_, nullptr, &attr, flags, nullptr, nullptr) >= 0;
    while (ok) {
      const pa_stream_state_t st = pa_stream_get_state(stream_);
      if (st == PA_STREAM_READY) break;
      if (!PA_STREAM_IS_GOOD(st)) ok = false;
      else pa_threaded_mainloop_wait(loop_);
    }
  }
  if (ok) ready_ = true;
  pa_threaded_mainloop_unlock(loop_);
  if (!ok) teardown();
  return ok;
}

double PulseOutput::latency() const {
  if (!loop_ || !stream_ || !ready_) return 0;
  pa_threaded_mainloop_lock(loop_);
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
  realtime_tried_ = false;
}

}  // namespace sonitap::audio
