#pragma once

#include "audio/graph/node.hpp"
#include "audio/graph/param.hpp"

namespace sonitap::audio {

class GainNode final : public Node {
 public:
  explicit GainNode(float gain = 1.0f) : gain_(gain, -3.4e38f, 3.4e38f) {}
  Param* param(ParamId id) override { return id == ParamId::Gain ? &gain_ : nullptr; }

 protected:
  // A gain held at zero does not read its inputs: whatever feeds it (a reverb that is
  // switched off) costs nothing.
  bool wants_input(const RenderInfo& info) override { return !gain_.settled_at(info.time, 0.0f); }
  void process(const RenderInfo& info, const Bus& in, Bus& out) override;

 private:
  Param gain_;
  float values_[kQuantum];
};

}  // namespace sonitap::audio
