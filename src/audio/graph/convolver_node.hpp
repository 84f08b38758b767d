#pragma once

#include <cstdint>

#include "audio/graph/fft_convolver.hpp"
#include "audio/graph/node.hpp"

namespace sonitap::audio {

// Web Audio convolver: silent until it has a response; rests (no work) once its input has
// been silent for longer than the response.
class ConvolverNode final : public Node {
 public:
  // Installs a prepared engine; returns the previous one for the control side to free.
  FftConvolver* set_engine(FftConvolver* engine) {
    FftConvolver* old = engine_;
    engine_ = engine;
    quiet_frames_ = 0;
    resting_ = true;
    return old;
  }
  FftConvolver* engine() const { return engine_; }

 protected:
  void process(const RenderInfo& info, const Bus& in, Bus& out) override;
  bool idle_when_unfed() const override { return resting_; }

 private:
  FftConvolver* engine_ = nullptr;
  std::uint64_t last_quantum_ = ~std::uint64_t(0);
  std::uint64_t quiet_frames_ = 0;
  bool resting_ = true;
};

}  // namespace sonitap::audio
