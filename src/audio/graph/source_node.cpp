#include "audio/graph/source_node.hpp"

#include <algorithm>

namespace sonitap::audio {

void SourceNode::step(const RenderInfo& info, Bus* out) {
  if (out) out->clear(output_channels());
  if (state_ == State::Idle || state_ == State::Ended) return;
  const std::int64_t end_of_step = info.frame + kQuantum;
  if (start_frame_ >= end_of_step) return;
  const int from = static_cast<int>(std::clamp<std::int64_t>(start_frame_ - info.frame, 0, kQuantum));
  const int to = static_cast<int>(std::clamp<std::int64_t>(stop_frame_ - info.frame, 0, kQuantum));
  state_ = State::Playing;
  bool more = true;
  if (from < to) {
    more = render(info, from, to, out);
    if (out) out->silent = false;
  }
  if (!more || stop_frame_ <= end_of_step) state_ = State::Ended;
}

}  // namespace sonitap::audio
