#include "recording/pulse_capture.hpp"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>

namespace sonitap::recording {
namespace {

constexpr double kRecentSeconds = 3;
// A take is held in memory (11.5 MB a minute); past ten minutes the rest is not kept, and
// keys pressed after that simply have no take to cut.
constexpr double kLongestTakeSeconds = 600;
constexpr std::int64_t kMeterFrames = 2400;  // 50 ms at kRate
constexpr std::size_t kFragmentFrames = 240;  // 5 ms: the event times line up within it

std::int64_t now_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

pa_sample_spec mono_spec() {
  pa_sample_spec spec{};
  spec.format = PA_SAMPLE_FLOAT32NE;
  spec.rate = static_cast<std::uint32_t>(PulseCapture::kRate);
  spec.channels = 1;
  return spec;
}

// Holds the loop's lock for a scope.
struct Locked {
  pa_threaded_mainloop* loop;
  explicit Locked(pa_threaded_mainloop* l) : loop(l) { pa_threaded_mainloop_lock(loop); }
  ~Locked() { pa_threaded_mainloop_unlock(loop); }
};

// Waits (lock held) until `op` is done.
void finish(pa_threaded_mainloop* loop, pa_operation* op) {
  if (!op) return;
  while (pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(loop);
  pa_operation_unref(op);
}

void end_stream(pa_stream*& stream) {
  if (!stream) return;
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_set_read_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
  stream = nullptr;
}

// Waits (lock held) until `stream` is ready or has failed.
bool wait_ready(pa_threaded_mainloop* loop, pa_stream* stream) {
  for (;;) {
    const pa_stream_state_t state = pa_stream_get_state(stream);
    if (state == PA_STREAM_READY) return true;
    if (!PA_STREAM_IS_GOOD(state)) return false;
    pa_threaded_mainloop_wait(loop);
  }
}

}  // namespace

PulseCapture::~PulseCapture() {
  if (!loop_) return;
  {
    Locked lock(loop_);
    end_stream(stream_);
    end_stream(player_);
    if (context_) {
      pa_context_set_state_callback(context_, nullptr, nullptr);
      pa_context_disconnect(context_);
      pa_context_unref(context_);
    }
  }
  pa_threaded_mainloop_stop(loop_);
  pa_threaded_mainloop_free(loop_);
}

bool PulseCapture::connect() {
  if (context_) {
    Locked lock(loop_);
    if (pa_context_get_state(context_) == PA_CONTEXT_READY) return true;
    // The server went away: start over.
    pa_context_set_state_callback(context_, nullptr, nullptr);
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    context_ = nullptr;
    stream_ = player_ = nullptr;
  }
  if (!loop_) {
    loop_ = pa_threaded_mainloop_new();
    if (!loop_ || pa_threaded_mainloop_start(loop_) < 0) return false;
  }
  Locked lock(loop_);
  context_ = pa_context_new(pa_threaded_mainloop_get_api(loop_), "Sonitap pack recorder");
  if (!context_) return false;
  pa_context_set_state_callback(context_, &PulseCapture::on_context_state, this);
  if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return false;
  for (;;) {
    const pa_context_state_t state = pa_context_get_state(context_);
    if (state == PA_CONTEXT_READY) return true;
    if (!PA_CONTEXT_IS_GOOD(state)) return false;
    pa_threaded_mainloop_wait(loop_);
  }
}

void PulseCapture::on_context_state(pa_context*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseCapture*>(self)->loop_, 0);
}

void PulseCapture::on_stream_state(pa_stream*, void* self) {
  pa_threaded_mainloop_signal(static_cast<PulseCapture*>(self)->loop_, 0);
}

std::optional<std::vector<InputSource>> PulseCapture::sources() {
  if (!connect()) return std::nullopt;
  Locked lock(loop_);
  struct Listing {
    pa_threaded_mainloop* loop;
    std::string default_name;
    std::vector<InputSource> list;
  } listing{loop_, {}, {}};
  finish(loop_, pa_context_get_server_info(
                    context_,
                    [](pa_context*, const pa_server_info* info, void* data) {
                      auto* l = static_cast<Listing*>(data);
                      if (info && info->default_source_name) l->default_name = info->default_source_name;
                      pa_threaded_mainloop_signal(l->loop, 0);
                    },
                    &listing));
  finish(loop_, pa_context_get_source_info_list(
                    context_,
                    [](pa_context*, const pa_source_info* info, int eol, void* data) {
                      auto* l = static_cast<Listing*>(data);
                      if (eol == 0 && info && info->name)
                        l->list.push_back({info->name, info->description ? info->description : info->name,
                                           info->monitor_of_sink != PA_INVALID_INDEX});
                      pa_threaded_mainloop_signal(l->loop, 0);
                    },
                    &listing));
  std::stable_sort(listing.list.begin(), listing.list.end(), [&](const InputSource& a, const InputSource& b) {
    const auto rank = [&](const InputSource& s) { return s.name == listing.default_name ? 0 : s.monitor ? 2 : 1; };
    return rank(a) < rank(b);
  });
  return listing.list;
}

bool PulseCapture::open(const std::string& source, LevelFn level) {
  close();
  if (!connect()) return false;
  Locked lock(loop_);
  const pa_sample_spec spec = mono_spec();
  stream_ = pa_stream_new(context_, "Recording a sound pack", &spec, nullptr);
  if (!stream_) return false;
  {
    std::lock_guard guard(mutex_);
    level_ = std::move(level);
    keeping_ = false;
    kept_.clear();
    recent_.clear();
    frames_read_ = 0;
    first_frame_ns_ = std::numeric_limits<std::int64_t>::max();
    meter_peak_ = 0;
    meter_frames_ = 0;
  }
  pa_stream_set_state_callback(stream_, &PulseCapture::on_stream_state, this);
  pa_stream_set_read_callback(stream_, &PulseCapture::on_read, this);
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.fragsize = static_cast<std::uint32_t>(kFragmentFrames * sizeof(float));
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY | PA_STREAM_AUTO_TIMING_UPDATE |
                                                    PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_DONT_MOVE);
  if (pa_stream_connect_record(stream_, source.empty() ? nullptr : source.c_str(), &attr, flags) < 0 ||
      !wait_ready(loop_, stream_)) {
    end_stream(stream_);
    return false;
  }
  return true;
}

void PulseCapture::close() {
  if (!loop_) return;
  Locked lock(loop_);
  end_stream(stream_);
}

bool PulseCapture::is_open() const {
  if (!loop_) return false;
  Locked lock(loop_);
  return stream_ != nullptr && pa_stream_get_state(stream_) == PA_STREAM_READY;
}

void PulseCapture::on_read(pa_stream*, std::size_t, void* self) { static_cast<PulseCapture*>(self)->on_read(); }

void PulseCapture::on_read() {
  const void* data = nullptr;
  std::size_t bytes = 0;
  while (pa_stream_readable_size(stream_) > 0 && pa_stream_peek(stream_, &data, &bytes) == 0 && bytes > 0) {
    const std::size_t frames = bytes / sizeof(float);
    const auto* samples = static_cast<const float*>(data);
    // The last frame here was recorded just before it could be read; the least delayed
    // reading is the truest. The server's latency report is not used: for a monitor source
    // it counts the sink's buffer too, which would place every frame too early.
    const std::int64_t now = now_ns();
    std::lock_guard guard(mutex_);
    const auto span = static_cast<std::int64_t>(static_cast<double>(frames_read_ + static_cast<std::int64_t>(frames)) * 1e9 / kRate);
    first_frame_ns_ = std::min(first_frame_ns_, now - span);
    const std::size_t before = recent_.size();
    if (samples) recent_.insert(recent_.end(), samples, samples + frames);
    else recent_.resize(before + frames, 0.0f);  // a hole keeps its length
    if (keeping_ && kept_.size() < static_cast<std::size_t>(kLongestTakeSeconds * kRate))
      kept_.insert(kept_.end(), recent_.begin() + static_cast<std::ptrdiff_t>(before), recent_.end());
    for (std::size_t i = before; i < recent_.size(); ++i) meter_peak_ = std::max(meter_peak_, std::fabs(recent_[i]));
    frames_read_ += static_cast<std::int64_t>(frames);
    meter_frames_ += static_cast<std::int64_t>(frames);
    const auto limit = static_cast<std::size_t>(kRecentSeconds * kRate);
    if (recent_.size() > 2 * limit) recent_.erase(recent_.begin(), recent_.end() - static_cast<std::ptrdiff_t>(limit));
    if (meter_frames_ >= kMeterFrames) {
      if (level_) level_(std::min(meter_peak_, 1.0f));
      meter_peak_ = 0;
      meter_frames_ = 0;
    }
    pa_stream_drop(stream_);
  }
}

void PulseCapture::keep(double tail_seconds) {
  std::lock_guard guard(mutex_);
  const std::size_t tail = std::min(recent_.size(), static_cast<std::size_t>(std::max(0.0, tail_seconds) * kRate));
  kept_.assign(recent_.end() - static_cast<std::ptrdiff_t>(tail), recent_.end());
  kept_from_frame_ = frames_read_ - static_cast<std::int64_t>(tail);
  keeping_ = true;
}

KeptAudio PulseCapture::take() {
  std::lock_guard guard(mutex_);
  KeptAudio out;
  out.samples = std::move(kept_);
  kept_.clear();
  out.rate = kRate;
  out.first_frame_ns = first_frame_ns_ == std::numeric_limits<std::int64_t>::max()
                           ? now_ns()
                           : first_frame_ns_ + static_cast<std::int64_t>(static_cast<double>(kept_from_frame_) * 1e9 / kRate);
  keeping_ = false;
  return out;
}

bool PulseCapture::play(std::vector<float> samples) {
  if (samples.empty() || !connect()) return false;
  Locked lock(loop_);
  end_stream(player_);
  const pa_sample_spec spec = mono_spec();
  player_ = pa_stream_new(context_, "Sound pack preview", &spec, nullptr);
  if (!player_) return false;
  pa_stream_set_state_callback(player_, &PulseCapture::on_stream_state, this);
  if (pa_stream_connect_playback(player_, nullptr, nullptr, PA_STREAM_NOFLAGS, nullptr, nullptr) < 0 ||
      !wait_ready(loop_, player_)) {
    end_stream(player_);
    return false;
  }
  pa_stream_write(player_, samples.data(), samples.size() * sizeof(float), nullptr, 0, PA_SEEK_RELATIVE);
  // The stream ends itself once played, so no output stays open for nothing.
  pa_operation* op = pa_stream_drain(
      player_,
      [](pa_stream* s, int, void* self) {
        auto* me = static_cast<PulseCapture*>(self);
        if (me->player_ == s) end_stream(me->player_);
      },
      this);
  if (op) pa_operation_unref(op);
  return true;
}

}  // namespace sonitap::recording
