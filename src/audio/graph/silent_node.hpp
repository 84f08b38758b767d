#pragma once

#include "audio/graph/node.hpp"

namespace sonitap::audio {

// Accepts connections and outputs silence: stands in for processing the native output
// does not need (a page's keep-alive worklet).
class SilentNode final : public Node {
 protected:
  bool wants_input(const RenderInfo&) override { return false; }
  void process(const RenderInfo&, const Bus&, Bus& out) override {
    out.clear();
  }
};

}  // namespace sonitap::audio
