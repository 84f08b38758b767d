#include "audio/key_sounds/key_voice_node.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>

#include "audio/service/audio_protocol.hpp"
#include "audio/graph/panner_node.hpp"
#include "audio/graph/silence_skipping.hpp"

namespace sonitap::audio {

namespace {

// Read once on the control side (the node's construction), never on the render thread.
double slice_fade_seconds() {
  static const double seconds = key_table_spec().slice_fade_seconds;
  return seconds;
}

}  // namespace

KeyVoiceNode::KeyVoiceNode(KeyInputQueue& queue) : Node(false), queue_(queue), fade_seconds_(slice_fade_seconds()) {}

std::int64_t key_input_clock_ns() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

KeyVoiceNode::~KeyVoiceNode() {
  std::set<KeySoundTable*> tables;
  if (table_) tables.insert(table_);
  for (Voice& v : voices_)
    if (v.table) tables.insert(v.table);
  for (HandoffStack* stack : {&incoming_, &returned_})
    for (Handoff* h = stack->take_all(); h;) {
      Handoff* next = h->handoff_next;
      tables.insert(static_cast<KeySoundTable*>(h));
      h = next;
    }
  for (KeySoundTable* t : tables) delete t;
}

void KeyVoiceNode::publish(KeySoundTable* table) {
  collect();
  // A null table travels as an empty, disabled one, so "none" takes the same path.
  if (!table) {
    table = new KeySoundTable;
    table->enabled = false;
  }
  incoming_.push(table);
}

void KeyVoiceNode::collect() {
  for (Handoff* h = returned_.take_all(); h;) {
    Handoff* next = h->handoff_next;
    delete h;
    h = next;
  }
}

void KeyVoiceNode::adopt_tables() {
  Handoff* list = incoming_.take_all();  // newest first
  if (!list) return;
  auto retire = [this](KeySoundTable* t) {
    if (!t) return;
    t->retired = true;
    if (t->voices == 0) returned_.push(t);
  };
  retire(table_);
  table_ = static_cast<KeySoundTable*>(list);
  for (Handoff* h = list->handoff_next; h;) {
    Handoff* next = h->handoff_next;
    retire(static_cast<KeySoundTable*>(h));
    h = next;
  }
  table_->handoff_next = nullptr;
  // Without capture the releases of keys held now never arrive.
  if (!table_->capture) rules_.forget_held();
}

void KeyVoiceNode::process(const RenderInfo& info, const Bus&, Bus& out) {
  adopt_tables();
  KeyInput input;
  std::int64_t now = 0;
  while (queue_.pop(input)) {
    if (now == 0) now = clock_ ? clock_() : key_input_clock_ns();
    if (!table_) continue;
    // Too late to sound, but still a key going down or up: the held keys must follow it, or
    // a lost release would silence the key's next press.
    if (now - input.time_ns > kStaleNs) input.silent = true;
    if (auto start = rules_.decide(*table_, input, random_)) start_voice(*start, info);
  }
  out.clear(2);  // zeroes the samples only if the last step was not silent
  if (sounding_ == 0 && skip_silence()) return;
  for (Voice& v : voices_)
    if (v.table) mix(v, info, out);
}

void KeyVoiceNode::start_voice(const VoiceStart& start, const RenderInfo& info) {
  Voice* chosen = nullptr;
  for (Voice& v : voices_) {
    if (!v.table) {
      chosen = &v;
      break;
    }
    if (!chosen || v.order < chosen->order) chosen = &v;  // the oldest gives way
  }
  if (chosen->table) free_voice(*chosen);
  Voice& v = *chosen;
  v.table = table_;
  ++sounding_;
  ++table_->voices;
  v.order = next_order_++;
  v.source.rearm(start.buffer, start.rate);
  v.source.set_region(start.offset, start.duration);
  v.source.start(info.frame);
  // Cut before the buffer's end: the slice's last few milliseconds fade to silence.
  v.played = 0;
  v.length = std::numeric_limits<std::int64_t>::max();
  v.fade = 0;
  const double end = start.offset + start.duration;
  if (std::isfinite(start.duration) && end < start.buffer->duration() && start.rate > 0) {
    v.length = static_cast<std::int64_t>(std::llround(start.duration / start.rate * info.sample_rate));
    v.fade = std::max<std::int64_t>(1, static_cast<std::int64_t>(std::llround(fade_seconds_ * info.sample_rate)));
  }
  v.panned = start.panned;
  v.pan = start.pan;
  v.gain = start.gain;
  const auto g = StereoPannerNode::gains(start.pan, 1);
  v.left = start.panned ? g.left : 1.0f;
  v.right = start.panned ? g.right : 1.0f;
  started_.fetch_add(1, std::memory_order_relaxed);
}

void KeyVoiceNode::free_voice(Voice& v) {
  KeySoundTable* t = v.table;
  v.table = nullptr;
  --sounding_;
  if (--t->voices == 0 && t->retired) returned_.push(t);
}

float KeyVoiceNode::fade_level(const Voice& v, int i) {
  const std::int64_t left = v.length - (v.played + i);
  if (left >= v.fade) return 1.0f;
  return left <= 0 ? 0.0f : static_cast<float>(left) / static_cast<float>(v.fade);
}

void KeyVoiceNode::mix(Voice& v, const RenderInfo& info, Bus& out) {
  const Bus& in = v.source.pull(info);
  if (!in.silent) {
    float* l = out.data[0];
    float* r = out.data[1];
    const bool fading = v.fade > 0 && v.length - (v.played + kQuantum) < v.fade;
    if (in.channels == 1) {
      const float gl = v.left * v.gain, gr = v.right * v.gain;
      for (int i = 0; i < kQuantum; ++i) {
        const float s = in.data[0][i] * (fading ? fade_level(v, i) : 1.0f);
        l[i] += s * gl;
        r[i] += s * gr;
      }
    } else if (!v.panned) {
      for (int i = 0; i < kQuantum; ++i) {
        const float g = v.gain * (fading ? fade_level(v, i) : 1.0f);
        l[i] += in.data[0][i] * g;
        r[i] += in.data[1][i] * g;
      }
    } else {
      // A stereo sample through a stereo panner, as the page's graph would have it.
      const auto g = StereoPannerNode::gains(v.pan, 2);
      for (int i = 0; i < kQuantum; ++i) {
        const float il = in.data[0][i], ir = in.data[1][i];
        const float level = v.gain * (fading ? fade_level(v, i) : 1.0f);
        l[i] += (v.pan <= 0 ? il + ir * g.left : il * g.left) * level;
        r[i] += (v.pan <= 0 ? ir * g.right : ir + il * g.right) * level;
      }
    }
    out.silent = false;
  }
  v.played += kQuantum;
  if (v.source.state() == SourceNode::State::Ended) free_voice(v);
}

}  // namespace sonitap::audio
