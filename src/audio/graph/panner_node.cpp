#include "audio/graph/panner_node.hpp"

#include <cmath>
#include <numbers>

#include "audio/graph/silence_skipping.hpp"

namespace sonitap::audio {

StereoPannerNode::Gains StereoPannerNode::gains(float pan, int input_channels) {
  pan = std::fmin(1.0f, std::fmax(-1.0f, pan));
  double x;
  if (input_channels == 1)
    x = (pan + 1.0) / 2.0;
  else
    x = pan <= 0 ? pan + 1.0 : pan;
  const double a = x * std::numbers::pi / 2.0;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

void StereoPannerNode::process(const RenderInfo& info, const Bus& in, Bus& out) {
  if (in.silent && skip_silence()) return out.clear(2);  // the curve is read by time
  const bool constant = pan_.compute(info.time, info.sample_rate, kQuantum, values_);
  if (in.silent) return out.clear(2);
  out.silent = false;
  out.channels = 2;
  float* l = out.data[0];
  float* r = out.data[1];
  if (in.channels == 1) {
    const float* m = in.data[0];
    if (constant) {
      const Gains g = gains(values_[0], 1);
      for (int i = 0; i < kQuantum; ++i) {
        l[i] = m[i] * g.left;
        r[i] = m[i] * g.right;
      }
    } else {
      for (int i = 0; i < kQuantum; ++i) {
        const Gains g = gains(values_[i], 1);
        l[i] = m[i] * g.left;
        r[i] = m[i] * g.right;
      }
    }
    return;
  }
  const float* il = in.data[0];
  const float* ir = in.data[1];
  for (int i = 0; i < kQuantum; ++i) {
    const float pan = constant ? values_[0] : values_[i];
    const Gains g = gains(pan, 2);
    if (pan <= 0) {
      l[i] = il[i] + ir[i] * g.left;
      r[i] = ir[i] * g.right;
    } else {
      l[i] = il[i] * g.left;
      r[i] = ir[i] + il[i] * g.right;
    }
  }
}

}  // namespace sonitap::audio
