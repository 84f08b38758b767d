#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "audio/graph/bus.hpp"
#include "audio/lockfree_stack.hpp"

namespace sonitap::audio {

class Node;

// One connection; lives in the target's input list and the source's output list.
struct Edge final : Handoff {
  Node* from = nullptr;
  Node* to = nullptr;
  Edge* next_in = nullptr;
  Edge* next_out = nullptr;
};

struct RenderInfo {
  std::uint64_t quantum = 0;  // index of the step being rendered
  std::int64_t frame = 0;     // context frame at its start
  double time = 0;            // the same in seconds
  double sample_rate = 44100;
};

enum class ParamId : std::uint8_t { Gain, Pan, PlaybackRate, Detune, Frequency };

class Param;

// A node of the render graph. Everything but the constructor, the destructor and the
// keep-alive list runs on the render thread.
class Node : public Handoff {
 public:
  // Sources have no inputs; every other node gets a summing bus up front (never on the
  // render thread).
  explicit Node(bool has_inputs = true);
  ~Node() override;

  // This step's output, rendered once per step however many nodes read it.
  const Bus& pull(const RenderInfo& info);

  virtual Param* param(ParamId) { return nullptr; }
  virtual bool is_source() const { return false; }
  // Sources: started and not ended. Processing nodes: has at least one input.
  virtual bool busy() const { return inputs != nullptr; }
  // Called for a scheduled source that no one pulled this step, so it still keeps time.
  virtual void advance(const RenderInfo&) {}

  Edge* inputs = nullptr;
  Edge* outputs = nullptr;
  bool released = false;
  bool in_graph = false;
  std::uint64_t rendered_quantum = ~std::uint64_t(0);
  Node* prev_live = nullptr;  // the graph's list of every node
  Node* next_live = nullptr;

  // Control side only: what must outlive the node (its buffers).
  std::vector<std::shared_ptr<const void>> keep_alive;

 protected:
  // `in` is the summed input (silent when nothing arrives).
  virtual void process(const RenderInfo& info, const Bus& in, Bus& out) = 0;
  // Processing nodes may choose not to read their inputs at all this step.
  virtual bool wants_input(const RenderInfo&) { return true; }
  // False for nodes that still produce sound with no input (a reverb tail).
  virtual bool idle_when_unfed() const { return true; }
  Bus out_;

 private:
  const Bus& gather(const RenderInfo& info);
  Bus* sum_ = nullptr;
  bool pulling_ = false;
};

}  // namespace sonitap::audio
