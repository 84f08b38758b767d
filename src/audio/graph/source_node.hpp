#pragma once

#include <cstdint>
#include <limits>

#include "audio/graph/node.hpp"

namespace sonitap::audio {

// A scheduled sound: start and stop at context frames, then ended for good. Subclasses
// render the frames of a step that fall between start and stop.
class SourceNode : public Node {
 public:
  SourceNode() : Node(false) {}

  enum class State : std::uint8_t { Idle, Scheduled, Playing, Ended };

  void start(std::int64_t frame) {
    if (state_ != State::Idle) return;
    start_frame_ = frame;
    state_ = State::Scheduled;
  }
  void stop(std::int64_t frame) {
    if (state_ != State::Ended) stop_frame_ = frame;
  }

  // Back to a fresh, unstarted source (a pooled voice taken up again). Render thread.
  void rearm() {
    state_ = State::Idle;
    stop_frame_ = std::numeric_limits<std::int64_t>::max();
    rendered_quantum = ~std::uint64_t(0);
  }

  State state() const { return state_; }
  bool is_source() const override { return true; }
  bool busy() const override { return state_ == State::Scheduled || state_ == State::Playing; }
  void advance(const RenderInfo& info) override { step(info, nullptr); }

  SourceNode* prev_scheduled = nullptr;  // the graph's list of scheduled sources
  SourceNode* next_scheduled = nullptr;

 protected:
  // Fills frames [from, to) of `out` (already zeroed; `out` is null when nobody listens and
  // only the playhead has to move). Returns false once the sound has run out.
  virtual bool render(const RenderInfo& info, int from, int to, Bus* out) = 0;
  virtual int output_channels() const { return 1; }

  bool wants_input(const RenderInfo&) override { return false; }
  void process(const RenderInfo& info, const Bus&, Bus& out) override { step(info, &out); }

 private:
  void step(const RenderInfo& info, Bus* out);

  State state_ = State::Idle;
  std::int64_t start_frame_ = 0;
  std::int64_t stop_frame_ = std::numeric_limits<std::int64_t>::max();
};

}  // namespace sonitap::audio
