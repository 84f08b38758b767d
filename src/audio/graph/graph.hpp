#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>

#include "audio/graph/command.hpp"
#include "audio/lockfree_stack.hpp"
#include "audio/graph/node.hpp"
#include "audio/graph/source_node.hpp"

namespace sonitap::audio {

// The output node: sums everything connected to it into stereo.
class DestinationNode final : public Node {
 protected:
  void process(const RenderInfo& info, const Bus& in, Bus& out) override;
};

// The render side of the audio context. The control side submits command batches and
// collects what the render thread hands back; the render thread renders and never locks,
// allocates or frees.
class Graph {
 public:
  explicit Graph(double sample_rate);
  ~Graph();  // the render thread must have stopped
  Graph(const Graph&) = delete;
  Graph& operator=(const Graph&) = delete;

  // Control side.
  void submit(CommandBatch* batch) { inbox_.push(batch); }
  // Frees what the render thread is done with; returns how many objects went.
  std::size_t collect();
  Node* destination() { return &destination_; }
  double sample_rate() const { return sample_rate_; }
  std::int64_t frames() const { return frames_.load(std::memory_order_acquire); }
  double current_time() const { return double(frames()) / sample_rate_; }
  // While paused the output is silent and the clock stands still (a suspended context).
  void set_paused(bool paused) { paused_.store(paused, std::memory_order_release); }
  std::size_t live_nodes() const { return live_count_.load(std::memory_order_relaxed); }

  // Render thread: `frames` interleaved stereo frames. True while a started source has not
  // ended (it may sound later by itself, so the output must keep time).
  bool render(float* out, std::size_t frames);

 private:
  void render_quantum(float* out);
  void write_silence(float* out);
  void apply(const Command& c, const RenderInfo& info);
  void connect(Edge* e);
  void disconnect(Node* from, Node* to);
  void unlink_edge(Edge* e);
  void maybe_reclaim(Node* n);
  void reclaim(Node* n);
  void schedule(SourceNode* s);
  void unschedule(SourceNode* s);
  void give_back(Handoff* h) { outbox_.push(h); }

  const double sample_rate_;
  DestinationNode destination_;
  HandoffStack inbox_;
  HandoffStack outbox_;
  std::atomic<std::int64_t> frames_{0};
  std::atomic<bool> paused_{false};
  std::atomic<std::size_t> live_count_{0};
  std::uint64_t quantum_ = 0;
  Node* live_ = nullptr;                // every node added, for teardown
  SourceNode* scheduled_ = nullptr;     // started sources that have not ended
  alignas(32) float pending_[2 * kQuantum];  // rendered frames not yet handed out
  std::size_t pending_pos_ = kQuantum;
  bool pending_zero_ = false;  // pending_ holds only zeros: silence needs no rewrite
};

}  // namespace sonitap::audio
