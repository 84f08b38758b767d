#pragma once

#include "audio/graph/node.hpp"
#include "audio/graph/param.hpp"

namespace sonitap::audio {

// Equal-power stereo panner with the Web Audio StereoPannerNode law for mono and stereo
// input; the output is always stereo.
class StereoPannerNode final : public Node {
 public:
  explicit StereoPannerNode(float pan = 0.0f) : pan_(pan, -1.0f, 1.0f) {}
  Param* param(ParamId id) override { return id == ParamId::Pan ? &pan_ : nullptr; }

  // The cos/sin gain pair for one pan value. Mono input: left and right gains. Stereo
  // input: for pan <= 0, right is kept by `right` and folded into left by `left`;
  // for pan > 0, left is kept by `left` and folded into right by `right`.
  struct Gains {
    float left, right;
  };
  static Gains gains(float pan, int input_channels);

 protected:
  void process(const RenderInfo& info, const Bus& in, Bus& out) override;

 private:
  Param pan_;
  float values_[kQuantum];
};

}  // namespace sonitap::audio
