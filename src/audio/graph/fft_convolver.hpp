#pragma once

#include <cstddef>

#include "audio/audio_buffer.hpp"
#include "audio/graph/bus.hpp"
#include "audio/lockfree_stack.hpp"

namespace sonitap::audio {

// The Web Audio convolver's equal-power normalisation factor for an impulse response.
float convolver_normalization_scale(const AudioBuffer& ir);

// Uniformly partitioned overlap-save convolution with one render step as the partition:
// no added latency, constant work per step. Input is taken as stereo (mono is duplicated);
// left is convolved with the first response channel, right with the second (or the first
// again for a mono response). Built on the control side, run on the render thread.
class FftConvolver final : public Handoff {
 public:
  FftConvolver(const AudioBuffer& ir, float scale);
  ~FftConvolver() override;
  FftConvolver(const FftConvolver&) = delete;
  FftConvolver& operator=(const FftConvolver&) = delete;

  // One step: `in` mono or stereo (may be silent), `out` stereo.
  void process(const Bus& in, Bus& out);
  void reset();
  std::size_t response_length() const { return length_; }

 private:
  static constexpr int kFft = 2 * kQuantum;
  static constexpr int kBins = 136;  // kFft / 2 + 1 rounded up for vector loops

  float* spectrum(float* base, int channel, int partition) const {
    return base + (std::size_t(channel) * partitions_ + partition) * 2 * kBins;
  }

  std::size_t length_;
  int partitions_;
  int ir_channels_;
  float* kernel_;   // [ir channel][partition][re | im]
  float* delay_;    // [input channel][partition][re | im], a ring indexed from head_
  int head_ = 0;
  float* history_;  // [input channel][kFft]: previous step then current step
  float* time_;     // FFT scratch
  float* freq_;     // interleaved complex scratch
  float* acc_;      // re | im accumulator
};

}  // namespace sonitap::audio
