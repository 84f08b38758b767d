#include "audio/buffer_source_node.hpp"

#include <algorithm>
#include <cmath>

#include "audio/sinc_table.hpp"

namespace sonitap::audio {

float BufferSourceNode::sample(int channel, double pos, float cutoff) const {
  const float* x = buffer_->channels[channel].data();
  const auto n = static_cast<std::int64_t>(buffer_->length());
  const double reach = kSincZeros / cutoff;
  const auto first = std::max<std::int64_t>(0, static_cast<std::int64_t>(std::ceil(pos - reach)));
  const auto last = std::min<std::int64_t>(n - 1, static_cast<std::int64_t>(std::floor(pos + reach)));
  float acc = 0;
  for (std::int64_t k = first; k <= last; ++k) acc += x[k] * sinc_kernel(static_cast<float>((pos - k) * cutoff));
  return acc * cutoff;
}

bool BufferSourceNode::render(const RenderInfo& info, int from, int to, Bus* out) {
  if (!buffer_ || buffer_->length() == 0) return false;
  const double len = double(buffer_->length());
  if (!positioned_) {
    positioned_ = true;
    pos_ = std::clamp(offset_ * buffer_->sample_rate, 0.0, len);
    end_ = std::isfinite(duration_) ? std::min(len, pos_ + std::max(0.0, duration_) * buffer_->sample_rate) : len;
  }
  rate_.compute(info.time, info.sample_rate, 1, scratch_);
  const float rate = scratch_[0];
  detune_.compute(info.time, info.sample_rate, 1, scratch_);
  double step = rate * std::exp2(scratch_[0] / 1200.0) * buffer_->sample_rate / info.sample_rate;
  if (!std::isfinite(step) || step < 0) step = 0;  // backwards play is not supported: hold

  const int channels = buffer_->channel_count();
  int f = from;
  if (out) {
    const bool exact = step == 1.0 && pos_ == std::floor(pos_);
    const float cutoff = step > 1.0 ? static_cast<float>(1.0 / step) : 1.0f;
    for (; f < to && pos_ < end_; ++f, pos_ += step) {
      for (int c = 0; c < channels; ++c)
        out->data[c][f] = exact ? buffer_->channels[c][static_cast<std::size_t>(pos_)] : sample(c, pos_, cutoff);
    }
  } else {
    const double frames = std::min<double>(to - from, step > 0 ? std::ceil((end_ - pos_) / step) : to - from);
    pos_ += frames * step;
    f = from + static_cast<int>(frames);
  }
  return pos_ < end_;
}

}  // namespace sonitap::audio
