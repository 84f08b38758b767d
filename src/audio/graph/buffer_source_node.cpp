#include "audio/graph/buffer_source_node.hpp"

#include <algorithm>
#include <cmath>

#include "audio/graph/sinc_reader.hpp"
#include "audio/graph/sinc_table.hpp"

namespace sonitap::audio {

bool BufferSourceNode::render(const RenderInfo& info, int from, int to, Bus* out) {
  if (!buffer_ || buffer_->length() == 0) return false;
  const double len = double(buffer_->length());
  if (!positioned_) {
    positioned_ = true;
    pos_ = std::clamp(offset_ * buffer_->sample_rate, 0.0, len);
    end_ = std::isfinite(duration_) && !loop_ ? std::min(len, pos_ + std::max(0.0, duration_) * buffer_->sample_rate) : len;
  }
  rate_.compute(info.time, info.sample_rate, 1, scratch_);
  const float rate = scratch_[0];
  detune_.compute(info.time, info.sample_rate, 1, scratch_);
  double step = rate * std::exp2(scratch_[0] / 1200.0) * buffer_->sample_rate / info.sample_rate;
  if (!std::isfinite(step) || step < 0) step = 0;  // backwards play is not supported: hold

  const int channels = buffer_->channel_count();
  if (loop_) return render_loop(from, to, step, channels, out);
  int f = from;
  if (out && step == 1.0 && pos_ == std::floor(pos_)) {
    // Unshifted: the samples themselves.
    const auto start = static_cast<std::size_t>(pos_);
    const int n = static_cast<int>(std::min<double>(to - from, end_ - pos_));
    for (int c = 0; c < channels; ++c) std::copy_n(buffer_->channels[c].data() + start, n, out->data[c] + from);
    f = from + n;
    pos_ += n;
  } else if (out) {
    sinc_.set_step(step);
    while (f < to && pos_ < end_) {
      f = read_inside(f, to, step, end_, channels, *out);
      if (f < to && pos_ < end_) {
        interpolate_tap_by_tap(f++, channels, out, false);
        pos_ += step;
      }
    }
  } else {
    const double frames = std::min<double>(to - from, step > 0 ? std::ceil((end_ - pos_) / step) : to - from);
    pos_ += frames * step;
    f = from + static_cast<int>(frames);
  }
  return pos_ < end_;
}

bool BufferSourceNode::render_loop(int from, int to, double step, int channels, Bus* out) {
  // The buffer's frames read cyclically: its last frame is followed by its first.
  const auto n = static_cast<std::int64_t>(buffer_->length());
  const double len = double(n);
  if (!out) {
    pos_ = std::fmod(pos_ + step * (to - from), len);
    return true;
  }
  if (step == 1.0 && pos_ == std::floor(pos_)) {
    for (int f = from; f < to;) {
      const auto start = static_cast<std::size_t>(pos_);
      const int count = static_cast<int>(std::min<double>(to - f, len - pos_));
      for (int c = 0; c < channels; ++c) std::copy_n(buffer_->channels[c].data() + start, count, out->data[c] + f);
      f += count;
      pos_ += count;
      if (pos_ >= len) pos_ = 0;
    }
    return true;
  }
  sinc_.set_step(step);
  for (int f = from; f < to;) {
    f = read_inside(f, to, step, len, channels, *out);
    if (f < to && pos_ < len) {
      interpolate_tap_by_tap(f++, channels, out, true);
      pos_ += step;
    }
    if (pos_ >= len) pos_ = std::fmod(pos_, len);
  }
  return true;
}

int BufferSourceNode::read_inside(int f, int to, double step, double end, int channels, Bus& out) {
  if (!sinc_.available()) return f;
  const auto length = static_cast<std::int64_t>(buffer_->length());
  const float* left = buffer_->channels[0].data();
  const float* right = channels > 1 ? buffer_->channels[1].data() : nullptr;
  double pos = pos_;
  for (; f < to && pos < end; ++f, pos += step) {
    const auto frame = static_cast<std::int64_t>(pos);  // the playhead is never negative
    const std::int64_t first = frame + sinc_.first_tap();
    if (first < 0 || first + sinc_.taps() > length) break;
    const SincReader::Frame read =
        sinc_.read(left + first, right ? right + first : nullptr, pos - double(frame));
    out.data[0][f] = read.left;
    if (right) out.data[1][f] = read.right;
  }
  pos_ = pos;
  return f;
}

void BufferSourceNode::interpolate_tap_by_tap(int f, int channels, Bus* out, bool cyclic) {
  const float cutoff = sinc_.cutoff();
  const auto n = static_cast<std::int64_t>(buffer_->length());
  std::int64_t first = 0;
  int taps = 0;
  if (cyclic) {
    // The frames around the playhead, read around the buffer's ends.
    const auto reach = static_cast<std::int64_t>(std::ceil(kSincZeros / cutoff));
    taps = static_cast<int>(std::min<std::int64_t>(2 * reach + 1, kMaxTaps));
    first = static_cast<std::int64_t>(std::floor(pos_)) - taps / 2;
  } else {
    // Frames beyond the buffer's ends weigh nothing.
    const double reach = kSincZeros / cutoff;
    first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(pos_ - reach)));
    const auto last = std::min<std::int64_t>(n - 1, static_cast<std::int64_t>(std::floor(pos_ + reach)));
    taps = static_cast<int>(std::min<std::int64_t>(last - first + 1, kMaxTaps));
  }
  const float base = static_cast<float>(pos_ - double(first));
  for (int j = 0; j < taps; ++j) weights_[j] = sinc_kernel((base - j) * cutoff);
  for (int c = 0; c < channels && c < 2; ++c) {
    const float* x = buffer_->channels[c].data();
    float a = 0;
    for (int j = 0; j < taps; ++j) a += x[cyclic ? ((first + j) % n + n) % n : first + j] * weights_[j];
    out->data[c][f] = a * cutoff;
  }
}

}  // namespace sonitap::audio
