#include "audio/convolver_node.hpp"

namespace sonitap::audio {

void ConvolverNode::process(const RenderInfo& info, const Bus& in, Bus& out) {
  const bool skipped = last_quantum_ + 1 != info.quantum;
  last_quantum_ = info.quantum;
  if (!engine_) return out.clear(2);
  // Steps in which nobody read this node count as silence: start from a clean state.
  if (skipped && !resting_) {
    engine_->reset();
    resting_ = true;
  }
  if (in.silent) {
    if (resting_) return out.clear(2);
    quiet_frames_ += kQuantum;
  } else {
    quiet_frames_ = 0;
    resting_ = false;
  }
  engine_->process(in, out);
  // Once the whole response has passed since the last input, the delay line holds only
  // zeros: the output stays silent until input comes back.
  if (quiet_frames_ > engine_->response_length() + 2 * kQuantum) resting_ = true;
}

}  // namespace sonitap::audio
