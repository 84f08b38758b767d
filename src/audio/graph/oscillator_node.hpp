#pragma once

#include "audio/graph/param.hpp"
#include "audio/graph/source_node.hpp"
#include "audio/graph/wavetable.hpp"

namespace sonitap::audio {

// Built-in periodic waveforms from band-limited tables; frequency a-rate, detune k-rate.
class OscillatorNode final : public SourceNode {
 public:
  OscillatorNode() : frequency_(440.0f, -22050.0f, 22050.0f), detune_(0.0f, -153600.0f, 153600.0f) {}

  Param* param(ParamId id) override {
    return id == ParamId::Frequency ? &frequency_ : id == ParamId::Detune ? &detune_ : nullptr;
  }
  void set_type(Waveform type) { type_ = type; }

 protected:
  bool render(const RenderInfo& info, int from, int to, Bus* out) override;

 private:
  Waveform type_ = Waveform::Sine;
  Param frequency_;
  Param detune_;
  double phase_ = 0;  // in cycles, [0, 1)
  float freq_[kQuantum];
};

}  // namespace sonitap::audio
