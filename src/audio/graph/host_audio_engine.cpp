#include "audio/graph/host_audio_engine.hpp"

#include <cmath>

#include "audio/graph/buffer_source_node.hpp"
#include "audio/graph/convolver_node.hpp"
#include "audio/graph/gain_node.hpp"
#include "audio/key_sounds/key_voice_node.hpp"
#include "audio/graph/oscillator_node.hpp"
#include "audio/graph/panner_node.hpp"
#include "audio/graph/silent_node.hpp"

namespace sonitap::audio {

std::string_view state_name(ContextState s) {
  switch (s) {
    case ContextState::Running: return "running";
    case ContextState::Closed: return "closed";
    case ContextState::Suspended: break;
  }
  return "suspended";
}

HostAudioEngine::HostAudioEngine(std::unique_ptr<AudioOutput> output, double sample_rate,
                         AudioOutput::FailureFn on_output_failure)
    : output_(std::move(output)), on_output_failure_(std::move(on_output_failure)), graph_(std::make_unique<Graph>(sample_rate)),
      limiter_(std::make_unique<Limiter>(sample_rate)),
      batch_(std::make_unique<CommandBatch>()) {}

HostAudioEngine::~HostAudioEngine() {
  output_->stop();
  commit();
  graph_.reset();  // applies what is pending and frees every node, then the buffers go
}

bool HostAudioEngine::start_output() {
  if (output_running_) return true;
  Graph* graph = graph_.get();
  Limiter* limiter = limiter_.get();
  output_running_ = output_->start(
      graph->sample_rate(),
      [graph, limiter, voices = &live_key_voices_](float* out, std::size_t frames) {
        const bool scheduled = graph->render(out, frames);
        limiter->process(out, frames);
        const KeyVoiceNode* keys = voices->load(std::memory_order_acquire);
        return scheduled || (keys && keys->sounding());
      },
      on_output_failure_ ? on_output_failure_ : [] {});
  return output_running_;
}

bool HostAudioEngine::resume() {
  if (state_ == ContextState::Closed) return false;
  if (!start_output()) return false;
  graph_->set_paused(false);
  state_ = ContextState::Running;
  output_->wake();
  return true;
}

void HostAudioEngine::suspend() {
  if (state_ != ContextState::Running) return;
  graph_->set_paused(true);
  state_ = ContextState::Suspended;
}

void HostAudioEngine::close() {
  if (state_ == ContextState::Closed) return;
  output_->stop();
  output_running_ = false;
  state_ = ContextState::Closed;
}

void HostAudioEngine::output_failed() {
  output_->stop();
  output_running_ = false;
  if (state_ == ContextState::Running) state_ = ContextState::Suspended;
}

HostAudioEngine::Record* HostAudioEngine::find(std::uint32_t id) {
  auto it = nodes_.find(id);
  return it == nodes_.end() ? nullptr : &it->second;
}

Command& HostAudioEngine::add(Command::Op op, Node* node) {
  Command c{};
  c.op = op;
  c.node = node;
  batch_->commands.push_back(c);
  return batch_->commands.back();
}

bool HostAudioEngine::create(std::uint32_t id, NodeKind kind) {
  if (id == kDestination || nodes_.count(id)) return false;
  Node* n = nullptr;
  switch (kind) {
    case NodeKind::Gain: n = new GainNode; break;
    case NodeKind::Panner: n = new StereoPannerNode; break;
    case NodeKind::Convolver: n = new ConvolverNode; break;
    case NodeKind::Oscillator: n = new OscillatorNode; break;
    case NodeKind::BufferSource: n = new BufferSourceNode; break;
    case NodeKind::Silent: n = new SilentNode; break;
  }
  nodes_.emplace(id, Record{n, kind});
  add(Command::Op::AddNode, n);
  return true;
}

void HostAudioEngine::connect(std::uint32_t from, std::uint32_t to) {
  Record* a = find(from);
  Node* target = to == kDestination ? graph_->destination() : (find(to) ? find(to)->node : nullptr);
  if (!a || !target || a->node == target) return;
  auto* e = new Edge;
  e->from = a->node;
  e->to = target;
  add(Command::Op::Connect, a->node).edge = e;
}

void HostAudioEngine::disconnect(std::uint32_t from, std::optional<std::uint32_t> to) {
  Record* a = find(from);
  if (!a) return;
  Node* target = nullptr;
  if (to) {
    target = *to == kDestination ? graph_->destination() : (find(*to) ? find(*to)->node : nullptr);
    if (!target) return;
  }
  add(Command::Op::Disconnect, a->node).other = target;
}

void HostAudioEngine::automate(std::uint32_t id, ParamId param, AutomationType type, float value, double delay) {
  Record* r = find(id);
  if (!r || !r->node->param(param) || !std::isfinite(value) || !std::isfinite(delay)) return;
  if (type == AutomationType::ExponentialRamp && value == 0.0f) return;  // undefined; the page rejects it
  Command& c = add(Command::Op::Automate, r->node);
  c.param = param;
  c.automation = type;
  c.value = value;
  c.time = delay;
}

void HostAudioEngine::cancel(std::uint32_t id, ParamId param, double delay) {
  Record* r = find(id);
  if (!r || !r->node->param(param) || !std::isfinite(delay)) return;
  Command& c = add(Command::Op::CancelParam, r->node);
  c.param = param;
  c.time = delay;
}

void HostAudioEngine::set_buffer(std::uint32_t id, std::uint32_t buffer_id) {
  Record* r = find(id);
  if (!r) return;
  SharedBuffer buffer;
  if (auto it = buffers_.find(buffer_id); it != buffers_.end()) buffer = it->second;
  if (r->kind == NodeKind::BufferSource) {
    if (buffer) r->node->keep_alive.push_back(buffer);
    add(Command::Op::SetBuffer, r->node).buffer = buffer.get();
  } else if (r->kind == NodeKind::Convolver) {
    FftConvolver* engine = nullptr;
    if (buffer && buffer->length() > 0)
      engine = new FftConvolver(*buffer, r->normalize ? convolver_normalization_scale(*buffer) : 1.0f);
    add(Command::Op::SetConvolver, r->node).engine = engine;
  }
}

void HostAudioEngine::set_normalize(std::uint32_t id, bool normalize) {
  if (Record* r = find(id); r && r->kind == NodeKind::Convolver) r->normalize = normalize;
}

void HostAudioEngine::set_waveform(std::uint32_t id, Waveform type) {
  if (Record* r = find(id); r && r->kind == NodeKind::Oscillator) add(Command::Op::SetWaveform, r->node).waveform = type;
}

void HostAudioEngine::set_loop(std::uint32_t id, bool loop) {
  if (Record* r = find(id); r && r->kind == NodeKind::BufferSource) add(Command::Op::SetLoop, r->node).value = loop ? 1.0f : 0.0f;
}

void HostAudioEngine::start(std::uint32_t id, double delay, double offset, double duration) {
  Record* r = find(id);
  if (!r || (r->kind != NodeKind::BufferSource && r->kind != NodeKind::Oscillator)) return;
  if (!std::isfinite(delay)) return;
  if (r->kind == NodeKind::BufferSource && (offset != 0 || std::isfinite(duration))) {
    Command& c = add(Command::Op::SetRegion, r->node);
    c.offset = std::isfinite(offset) ? std::max(0.0, offset) : 0.0;
    c.duration = duration;
  }
  add(Command::Op::Start, r->node).time = delay;
}

void HostAudioEngine::stop(std::uint32_t id, double delay) {
  Record* r = find(id);
  if (!r || (r->kind != NodeKind::BufferSource && r->kind != NodeKind::Oscillator) || !std::isfinite(delay)) return;
  add(Command::Op::Stop, r->node).time = delay;
}

void HostAudioEngine::release(std::uint32_t id) {
  auto it = nodes_.find(id);
  if (it == nodes_.end()) return;
  add(Command::Op::Release, it->second.node);
  nodes_.erase(it);  // the render thread frees it once it is quiet
}

KeyVoiceNode& HostAudioEngine::key_voices(KeyInputQueue& queue) {
  if (!key_voices_) {
    key_voices_ = new KeyVoiceNode(queue);
    add(Command::Op::AddNode, key_voices_);
    live_key_voices_.store(key_voices_, std::memory_order_release);
  }
  return *key_voices_;
}

bool HostAudioEngine::route_key_voices(std::uint32_t bus) {
  if (!key_voices_) return false;
  add(Command::Op::Disconnect, key_voices_).other = nullptr;
  Record* target = find(bus);
  if (!target || target->kind == NodeKind::BufferSource || target->kind == NodeKind::Oscillator) return false;
  auto* e = new Edge;
  e->from = key_voices_;
  e->to = target->node;
  add(Command::Op::Connect, key_voices_).edge = e;
  return true;
}

void HostAudioEngine::reset() {
  // The key voices stay, silent until a new page session gives them a table and a bus.
  if (key_voices_) {
    add(Command::Op::Disconnect, key_voices_).other = nullptr;
    key_voices_->publish(nullptr);
  }
  for (auto& [id, record] : nodes_) add(Command::Op::Disconnect, record.node);
  for (auto& [id, record] : nodes_) {
    if (record.kind == NodeKind::BufferSource || record.kind == NodeKind::Oscillator)
      add(Command::Op::Stop, record.node).time = 0;
    add(Command::Op::Release, record.node);
  }
  nodes_.clear();
  buffers_.clear();
  commit();
}

void HostAudioEngine::commit() {
  graph_->collect();
  if (key_voices_) key_voices_->collect();
  if (batch_->commands.empty()) return;
  graph_->submit(batch_.release());
  batch_ = std::make_unique<CommandBatch>();
  output_->wake();  // a resting output renders the batch at once
}

void HostAudioEngine::add_buffer(std::uint32_t buffer_id, SharedBuffer buffer) { buffers_[buffer_id] = std::move(buffer); }

void HostAudioEngine::release_buffer(std::uint32_t buffer_id) { buffers_.erase(buffer_id); }

}  // namespace sonitap::audio
