#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>

#include "audio/audio_buffer.hpp"
#include "audio/output/audio_output.hpp"
#include "audio/graph/command.hpp"
#include "audio/graph/graph.hpp"
#include "audio/key_sounds/key_input_queue.hpp"
#include "audio/graph/limiter.hpp"

namespace sonitap::audio {

class KeyVoiceNode;

enum class NodeKind : std::uint8_t { Gain, Panner, Convolver, Oscillator, BufferSource, Silent };
enum class ContextState : std::uint8_t { Suspended, Running, Closed };

std::string_view state_name(ContextState s);

// The control side of the audio context: nodes and buffers by the page's ids, changes
// gathered into one batch per message and handed to the render graph in one go. Not
// thread-safe: the caller serialises access. Ids that are unknown, reused or of the wrong
// kind are ignored, so a confused page can never reach freed memory.
class HostAudioEngine {
 public:
  static constexpr std::uint32_t kDestination = 0;

  explicit HostAudioEngine(std::unique_ptr<AudioOutput> output, double sample_rate = 44100,
                       AudioOutput::FailureFn on_output_failure = {});
  ~HostAudioEngine();

  ContextState state() const { return state_; }
  // Starts (or restarts) the output; false when it cannot run (closed, no device).
  bool resume();
  void suspend();
  void close();
  // The output reported a failure: the context is suspended until the next resume.
  void output_failed();
  double current_time() const { return graph_->current_time(); }
  double sample_rate() const { return graph_->sample_rate(); }
  double output_latency() const { return output_->latency(); }
  AudioOutput& output() { return *output_; }
  Graph& graph() { return *graph_; }

  // Graph changes; they take effect together at commit().
  bool create(std::uint32_t id, NodeKind kind);
  void connect(std::uint32_t from, std::uint32_t to);
  void disconnect(std::uint32_t from, std::optional<std::uint32_t> to);
  void automate(std::uint32_t id, ParamId param, AutomationType type, float value, double delay);
  void cancel(std::uint32_t id, ParamId param, double delay);
  void set_buffer(std::uint32_t id, std::uint32_t buffer_id);
  void set_normalize(std::uint32_t id, bool normalize);
  void set_waveform(std::uint32_t id, Waveform type);
  void set_loop(std::uint32_t id, bool loop);
  void start(std::uint32_t id, double delay, double offset, double duration);
  void stop(std::uint32_t id, double delay);
  void release(std::uint32_t id);
  // A new page session: every node and buffer of the previous one is let go (their ids
  // become free again); what is still sounding is cut.
  void reset();
  void commit();

  // The voices of the input the host plays itself, fed from `queue`; created once.
  KeyVoiceNode& key_voices(KeyInputQueue& queue);
  KeyVoiceNode* key_voices() { return key_voices_; }
  // Sends the key voices into the page's node `bus` (none when it is unknown); true when
  // they now reach it. Takes effect at commit().
  bool route_key_voices(std::uint32_t bus);

  void add_buffer(std::uint32_t buffer_id, SharedBuffer buffer);
  SharedBuffer buffer(std::uint32_t buffer_id) const {
    auto it = buffers_.find(buffer_id);
    return it == buffers_.end() ? nullptr : it->second;
  }
  void release_buffer(std::uint32_t buffer_id);
  bool has_buffer(std::uint32_t buffer_id) const { return buffers_.count(buffer_id) != 0; }
  std::size_t node_count() const { return nodes_.size(); }

 private:
  struct Record {
    Node* node;
    NodeKind kind;
    bool normalize = true;
  };
  Record* find(std::uint32_t id);
  Command& add(Command::Op op, Node* node);
  bool start_output();

  std::unique_ptr<AudioOutput> output_;
  AudioOutput::FailureFn on_output_failure_;
  std::unique_ptr<Graph> graph_;
  std::unique_ptr<Limiter> limiter_;  // the output stage after the graph's sum
  ContextState state_ = ContextState::Suspended;
  bool output_running_ = false;
  std::unordered_map<std::uint32_t, Record> nodes_;
  std::unordered_map<std::uint32_t, SharedBuffer> buffers_;
  std::unique_ptr<CommandBatch> batch_;
  KeyVoiceNode* key_voices_ = nullptr;  // owned by the graph once added
  // The same, for the render thread, which reads whether its voices still sound; they live
  // as long as the graph.
  std::atomic<KeyVoiceNode*> live_key_voices_{nullptr};
};

}  // namespace sonitap::audio
