#include "audio/graph/graph.hpp"

#include <cstring>

#include "audio/graph/buffer_source_node.hpp"
#include "audio/graph/convolver_node.hpp"
#include "audio/graph/oscillator_node.hpp"
#include "audio/graph/silence_skipping.hpp"
#include "audio/graph/sinc_table.hpp"
#include "audio/graph/wavetable.hpp"

namespace sonitap::audio {

void DestinationNode::process(const RenderInfo&, const Bus& in, Bus& out) {
  if (in.silent) return out.clear(2);
  out.silent = false;
  out.channels = 2;
  std::memcpy(out.data[0], in.data[0], sizeof out.data[0]);
  std::memcpy(out.data[1], in.channels == 2 ? in.data[1] : in.data[0], sizeof out.data[1]);
}

Graph::Graph(double sample_rate) : sample_rate_(sample_rate) {
  init_sinc_table();
  init_wavetables();
  destination_.in_graph = true;
}

Graph::~Graph() {
  // Apply what never reached the render thread so every object it carries is owned here.
  const RenderInfo info{quantum_, frames(), current_time(), sample_rate_};
  for (Handoff* h = HandoffStack::reverse(inbox_.take_all()); h;) {
    Handoff* next = h->handoff_next;
    for (const Command& c : static_cast<CommandBatch*>(h)->commands) apply(c, info);
    delete h;
    h = next;
  }
  collect();
  // Edges hang off their target's input list; nodes off the live list.
  auto free_inputs = [](Node* n) {
    for (Edge* e = n->inputs; e;) {
      Edge* next = e->next_in;
      delete e;
      e = next;
    }
  };
  free_inputs(&destination_);
  for (Node* n = live_; n;) {
    Node* next = n->next_live;
    free_inputs(n);
    if (auto* conv = dynamic_cast<ConvolverNode*>(n)) delete conv->set_engine(nullptr);
    delete n;
    n = next;
  }
}

std::size_t Graph::collect() {
  std::size_t count = 0;
  for (Handoff* h = outbox_.take_all(); h;) {
    Handoff* next = h->handoff_next;
    delete h;
    h = next;
    ++count;
  }
  return count;
}

bool Graph::render(float* out, std::size_t frames) {
  while (frames > 0) {
    if (pending_pos_ == kQuantum) {
      render_quantum(pending_);
      pending_pos_ = 0;
    }
    const std::size_t n = std::min<std::size_t>(frames, kQuantum - pending_pos_);
    std::memcpy(out, pending_ + 2 * pending_pos_, n * 2 * sizeof(float));
    out += 2 * n;
    frames -= n;
    pending_pos_ += n;
  }
  return scheduled_ != nullptr && !paused_.load(std::memory_order_relaxed);
}

void Graph::write_silence(float* out) {
  if (pending_zero_ && skip_silence() && out == pending_) return;
  std::memset(out, 0, 2 * kQuantum * sizeof(float));
  pending_zero_ = out == pending_;
}

void Graph::render_quantum(float* out) {
  const std::int64_t frame = frames_.load(std::memory_order_relaxed);
  const RenderInfo info{quantum_, frame, double(frame) / sample_rate_, sample_rate_};

  if (Handoff* list = HandoffStack::reverse(inbox_.take_all())) {
    for (Handoff* h = list; h;) {
      Handoff* next = h->handoff_next;
      for (const Command& c : static_cast<CommandBatch*>(h)->commands) apply(c, info);
      give_back(h);
      h = next;
    }
  }

  if (paused_.load(std::memory_order_acquire)) {
    write_silence(out);
    return;
  }

  const Bus& mix = destination_.pull(info);
  if (mix.silent) {
    write_silence(out);
  } else {
    pending_zero_ = false;
    for (int i = 0; i < kQuantum; ++i) {
      out[2 * i] = mix.data[0][i];
      out[2 * i + 1] = mix.data[1][i];
    }
  }

  // Sources nobody listened to still keep time; ended ones leave the graph's wiring.
  for (SourceNode* s = scheduled_; s;) {
    SourceNode* next = s->next_scheduled;
    if (s->rendered_quantum != info.quantum) s->advance(info);
    if (s->state() == SourceNode::State::Ended) {
      unschedule(s);
      // An ended source only ever outputs silence: its connections can go now.
      while (s->outputs) unlink_edge(s->outputs);
      maybe_reclaim(s);
    }
    s = next;
  }

  ++quantum_;
  frames_.store(frame + kQuantum, std::memory_order_release);
}

void Graph::apply(const Command& c, const RenderInfo& info) {
  Node* n = c.node;
  switch (c.op) {
    case Command::Op::AddNode:
      n->in_graph = true;
      n->next_live = live_;
      if (live_) live_->prev_live = n;
      live_ = n;
      live_count_.fetch_add(1, std::memory_order_relaxed);
      break;
    case Command::Op::Connect:
      connect(c.edge);
      break;
    case Command::Op::Disconnect:
      disconnect(n, c.other);
      break;
    case Command::Op::Automate:
      if (Param* p = n->param(c.param)) p->schedule(c.automation, c.value, info.time + c.time, info.time);
      break;
    case Command::Op::CancelParam:
      if (Param* p = n->param(c.param)) p->cancel(info.time + c.time);
      break;
    case Command::Op::SetBuffer:
      if (auto* s = dynamic_cast<BufferSourceNode*>(n)) s->set_buffer(c.buffer);
      break;
    case Command::Op::SetRegion:
      if (auto* s = dynamic_cast<BufferSourceNode*>(n)) s->set_region(c.offset, c.duration);
      break;
    case Command::Op::SetLoop:
      if (auto* s = dynamic_cast<BufferSourceNode*>(n)) s->set_loop(c.value != 0);
      break;
    case Command::Op::Start:
      if (auto* s = dynamic_cast<SourceNode*>(n); s && s->state() == SourceNode::State::Idle) {
        s->start(info.frame + static_cast<std::int64_t>(c.time > 0 ? c.time * sample_rate_ + 0.5 : 0));
        schedule(s);
      }
      break;
    case Command::Op::Stop:
      if (auto* s = dynamic_cast<SourceNode*>(n))
        s->stop(info.frame + static_cast<std::int64_t>(c.time > 0 ? c.time * sample_rate_ + 0.5 : 0));
      break;
    case Command::Op::SetWaveform:
      if (auto* o = dynamic_cast<OscillatorNode*>(n)) o->set_type(c.waveform);
      break;
    case Command::Op::SetConvolver:
      if (auto* conv = dynamic_cast<ConvolverNode*>(n)) {
        if (FftConvolver* old = conv->set_engine(c.engine)) give_back(old);
      } else if (c.engine) {
        give_back(c.engine);
      }
      break;
    case Command::Op::Release:
      n->released = true;
      maybe_reclaim(n);
      break;
  }
}

void Graph::connect(Edge* e) {
  // Web Audio ignores a repeated connection between the same two nodes.
  for (Edge* x = e->from->outputs; x; x = x->next_out) {
    if (x->to == e->to) {
      give_back(e);
      return;
    }
  }
  // A source that has already ended outputs nothing ever again.
  if (auto* s = dynamic_cast<SourceNode*>(e->from); s && s->state() == SourceNode::State::Ended) {
    give_back(e);
    return;
  }
  e->next_out = e->from->outputs;
  e->from->outputs = e;
  e->next_in = e->to->inputs;
  e->to->inputs = e;
}

void Graph::disconnect(Node* from, Node* to) {
  for (Edge* e = from->outputs; e;) {
    Edge* next = e->next_out;
    if (!to || e->to == to) unlink_edge(e);
    e = next;
  }
}

void Graph::unlink_edge(Edge* e) {
  for (Edge** p = &e->from->outputs; *p; p = &(*p)->next_out) {
    if (*p == e) {
      *p = e->next_out;
      break;
    }
  }
  for (Edge** p = &e->to->inputs; *p; p = &(*p)->next_in) {
    if (*p == e) {
      *p = e->next_in;
      break;
    }
  }
  Node* to = e->to;
  give_back(e);
  maybe_reclaim(to);
}

void Graph::maybe_reclaim(Node* n) {
  if (n->released && n->in_graph && n != &destination_ && !n->busy()) reclaim(n);
}

void Graph::reclaim(Node* n) {
  n->in_graph = false;  // guards against re-entry while its edges go
  if (auto* s = dynamic_cast<SourceNode*>(n)) unschedule(s);
  while (n->inputs) unlink_edge(n->inputs);
  while (n->outputs) unlink_edge(n->outputs);
  if (n->prev_live) n->prev_live->next_live = n->next_live;
  else live_ = n->next_live;
  if (n->next_live) n->next_live->prev_live = n->prev_live;
  live_count_.fetch_sub(1, std::memory_order_relaxed);
  if (auto* conv = dynamic_cast<ConvolverNode*>(n))
    if (FftConvolver* engine = conv->set_engine(nullptr)) give_back(engine);
  give_back(n);
}

void Graph::schedule(SourceNode* s) {
  s->prev_scheduled = nullptr;
  s->next_scheduled = scheduled_;
  if (scheduled_) scheduled_->prev_scheduled = s;
  scheduled_ = s;
}

void Graph::unschedule(SourceNode* s) {
  const bool listed = s->prev_scheduled || s->next_scheduled || scheduled_ == s;
  if (!listed) return;
  if (s->prev_scheduled) s->prev_scheduled->next_scheduled = s->next_scheduled;
  else scheduled_ = s->next_scheduled;
  if (s->next_scheduled) s->next_scheduled->prev_scheduled = s->prev_scheduled;
  s->prev_scheduled = s->next_scheduled = nullptr;
}

}  // namespace sonitap::audio
