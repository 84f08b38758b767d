#include "audio/graph/oscillator_node.hpp"

#include <cmath>

namespace sonitap::audio {

bool OscillatorNode::render(const RenderInfo& info, int from, int to, Bus* out) {
  const bool constant = frequency_.compute(info.time, info.sample_rate, kQuantum, freq_);
  float detune = 0;
  detune_.compute(info.time, info.sample_rate, 1, &detune);
  const double factor = std::exp2(detune / 1200.0) / info.sample_rate;
  const float* table = wavetable_for(type_, double(freq_[constant ? 0 : from]) * std::exp2(detune / 1200.0), info.sample_rate);
  for (int f = from; f < to; ++f) {
    if (out) {
      const double x = phase_ * kWavetableSize;
      const int i = static_cast<int>(x);
      const float frac = static_cast<float>(x - i);
      out->data[0][f] = table[i] + frac * (table[i + 1] - table[i]);
    }
    phase_ += double(freq_[constant ? 0 : f]) * factor;
    phase_ -= std::floor(phase_);
  }
  return true;
}

}  // namespace sonitap::audio
