#include "audio/graph/gain_node.hpp"

#include "audio/graph/silence_skipping.hpp"

namespace sonitap::audio {

void GainNode::process(const RenderInfo& info, const Bus& in, Bus& out) {
  // Silent input stays silent whatever the gain: the curve is read by time, not by step.
  if (in.silent && skip_silence()) return out.clear();
  const bool constant = gain_.compute(info.time, info.sample_rate, kQuantum, values_);
  if (in.silent || (constant && values_[0] == 0.0f)) return out.clear();
  out.silent = false;
  out.channels = in.channels;
  for (int c = 0; c < in.channels; ++c) {
    if (constant) {
      const float g = values_[0];
      for (int i = 0; i < kQuantum; ++i) out.data[c][i] = in.data[c][i] * g;
    } else {
      for (int i = 0; i < kQuantum; ++i) out.data[c][i] = in.data[c][i] * values_[i];
    }
  }
}

}  // namespace sonitap::audio
