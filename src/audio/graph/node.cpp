#include "audio/graph/node.hpp"

namespace sonitap::audio {

void Bus::accumulate(const Bus& in) {
  if (in.silent) return;
  if (silent) {
    channels = in.channels;
    silent = false;
    std::copy_n(in.data[0], kQuantum, data[0]);
    std::copy_n(in.channels == 2 ? in.data[1] : in.data[0], kQuantum, data[1]);
    return;
  }
  if (in.channels == 2 && channels == 1) {
    std::copy_n(data[0], kQuantum, data[1]);
    channels = 2;
  }
  const float* r = in.channels == 2 ? in.data[1] : in.data[0];
  for (int i = 0; i < kQuantum; ++i) data[0][i] += in.data[0][i];
  if (channels == 2)
    for (int i = 0; i < kQuantum; ++i) data[1][i] += r[i];
}

namespace {
const Bus& silence() {
  static const Bus bus;
  return bus;
}
}  // namespace

Node::Node(bool has_inputs) : sum_(has_inputs ? new Bus : nullptr) {}
Node::~Node() { delete sum_; }

const Bus& Node::gather(const RenderInfo& info) {
  // One live input is read in place; several are summed.
  const Bus* only = nullptr;
  int live = 0;
  if (!sum_) return silence();
  for (Edge* e = inputs; e; e = e->next_in) {
    const Bus& b = e->from->pull(info);
    if (b.silent) continue;
    if (++live == 1) {
      only = &b;
    } else {
      if (live == 2) {
        sum_->silent = true;
        sum_->accumulate(*only);
      }
      sum_->accumulate(b);
    }
  }
  if (live == 0) return silence();
  return live == 1 ? *only : *sum_;
}

const Bus& Node::pull(const RenderInfo& info) {
  if (rendered_quantum == info.quantum) return out_;
  // Idle processing nodes (a panner whose sound has ended) cost one test.
  if (!inputs && sum_ && out_.silent && idle_when_unfed()) return out_;
  if (pulling_) return silence();  // a cycle: this node is already being rendered further up
  pulling_ = true;
  const Bus& in = wants_input(info) ? gather(info) : silence();
  process(info, in, out_);
  rendered_quantum = info.quantum;
  pulling_ = false;
  return out_;
}

}  // namespace sonitap::audio
