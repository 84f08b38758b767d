#include "audio/graph/convolver_node.hpp"

#include "audio/graph/silence_skipping.hpp"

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
  // Once the input has been exactly zero for the whole response (plus the step of overlap
  // and one to spare), every slot of the delay line holds the transform of zeros: the
  // output would be exact zeros until input comes back, so nothing is cut.
  if (quiet_frames_ > engine_->response_length() + 2 * kQuantum && skip_silence()) resting_ = true;
}

}  // namespace sonitap::audio
