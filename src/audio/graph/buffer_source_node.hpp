#pragma once

#include <limits>

#include "audio/audio_buffer.hpp"
#include "audio/graph/param.hpp"
#include "audio/graph/sinc_reader.hpp"
#include "audio/graph/source_node.hpp"

namespace sonitap::audio {

// Plays a buffer once, or over and over without a gap, at a playback rate (k-rate, with
// detune in cents). Off-rate playback uses windowed-sinc interpolation whose cut-off
// follows the rate, so raised pitches do not alias.
class BufferSourceNode final : public SourceNode {
 public:
  BufferSourceNode() : rate_(1.0f, -3.4e38f, 3.4e38f), detune_(0.0f, -153600.0f, 153600.0f) {}

  Param* param(ParamId id) override {
    return id == ParamId::PlaybackRate ? &rate_ : id == ParamId::Detune ? &detune_ : nullptr;
  }
  // Takes effect if set before the source starts playing.
  void set_buffer(const AudioBuffer* buffer) { buffer_ = buffer; }
  // Prepares a finished or unused source to play `buffer` whole at `rate` (render thread).
  void rearm(const AudioBuffer* buffer, float rate) {
    SourceNode::rearm();
    buffer_ = buffer;
    rate_.reset(rate);
    detune_.reset(0.0f);
    offset_ = 0;
    duration_ = std::numeric_limits<double>::infinity();
    positioned_ = false;
    loop_ = false;
  }
  // Offset and duration in seconds of buffer time, as start(when, offset, duration).
  void set_region(double offset, double duration) {
    offset_ = offset;
    duration_ = duration;
  }
  // Whether the whole buffer repeats from its start when its end is reached (a loop plays
  // until stopped; a duration does not end it). Takes effect if set before the start.
  void set_loop(bool loop) { loop_ = loop; }

 protected:
  bool render(const RenderInfo& info, int from, int to, Bus* out) override;
  int output_channels() const override { return buffer_ ? buffer_->channel_count() : 1; }

 private:
  bool render_loop(int from, int to, double step, int channels, Bus* out);
  // Output frames from f on, read with sinc_'s weights while all the frames they weigh lie
  // inside the buffer and the playhead is before `end`; returns the first frame not read.
  int read_inside(int f, int to, double step, double end, int channels, Bus& out);
  // Output frame f with the kernel read tap by tap: the buffer silent beyond its ends, or
  // read around them (`cyclic`).
  void interpolate_tap_by_tap(int f, int channels, Bus* out, bool cyclic);
  // Taps at the widest kernel this plays with (rates up to 16).
  static constexpr int kMaxTaps = 2 * 8 * 16 + 2;

  const AudioBuffer* buffer_ = nullptr;
  Param rate_;
  Param detune_;
  double offset_ = 0;
  double duration_ = std::numeric_limits<double>::infinity();
  bool positioned_ = false;
  bool loop_ = false;
  double pos_ = 0;  // playhead in buffer frames
  double end_ = 0;  // playhead where the sound ends
  float scratch_[kQuantum];
  float weights_[kMaxTaps];
  SincReader sinc_;
};

}  // namespace sonitap::audio
