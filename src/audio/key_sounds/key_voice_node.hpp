#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <limits>

#include "audio/graph/buffer_source_node.hpp"
#include "audio/key_sounds/key_input_queue.hpp"
#include "audio/key_sounds/key_sound_rules.hpp"
#include "audio/key_sounds/key_sound_table.hpp"
#include "audio/graph/node.hpp"

namespace sonitap::audio {

// The voices of the input the host plays itself. Every render step it takes the input the
// listener queued, applies the key sound rules to the current table and starts a pooled
// voice at the start of the step; it outputs the sum of its voices into the page's bus.
// Nothing here locks, waits or allocates on the render thread.
class KeyVoiceNode final : public Node {
 public:
  static constexpr int kVoices = 32;
  // Input older than this when the render thread sees it (a suspended or stalled output) is
  // not sounded; it still counts for the held keys.
  static constexpr std::int64_t kStaleNs = 150'000'000;

  explicit KeyVoiceNode(KeyInputQueue& queue);
  ~KeyVoiceNode() override;  // the render thread must have stopped

  // Control side: the table to play from from the next step on (null: none); frees the
  // tables the render thread is done with.
  void publish(KeySoundTable* table);
  void collect();
  std::uint64_t voices_started() const { return started_.load(std::memory_order_relaxed); }
  // Render thread: whether a voice is still playing (the output must keep time for it).
  bool sounding() const { return sounding_ > 0; }

  // For tests: the clock the staleness check reads.
  using Clock = std::int64_t (*)();
  void set_clock(Clock clock) { clock_ = clock; }

 protected:
  bool wants_input(const RenderInfo&) override { return false; }
  bool idle_when_unfed() const override { return false; }
  void process(const RenderInfo& info, const Bus& in, Bus& out) override;

 private:
  struct Voice {
    BufferSourceNode source;
    KeySoundTable* table = nullptr;  // null: free
    std::uint64_t order = 0;
    float left = 1, right = 1;       // mono input: the two gains
    bool panned = false;
    float pan = 0;
    float gain = 1;
    // A slice cut before its buffer's end fades out over its last frames: no click.
    std::int64_t played = 0;                                     // frames mixed so far
    std::int64_t length = std::numeric_limits<std::int64_t>::max();  // frames the slice lasts
    std::int64_t fade = 0;                                       // frames of the fade; 0: none
  };
  void adopt_tables();
  void start_voice(const VoiceStart& v, const RenderInfo& info);
  void free_voice(Voice& v);
  void mix(Voice& v, const RenderInfo& info, Bus& out);
  // The level of sample `i` of this step: 1, or on the way down at a slice's cut end.
  static float fade_level(const Voice& v, int i);

  KeyInputQueue& queue_;
  HandoffStack incoming_;
  HandoffStack returned_;
  KeySoundTable* table_ = nullptr;  // render thread
  KeySoundRules rules_;
  VariationRandom random_;
  std::array<Voice, kVoices> voices_;
  std::uint64_t next_order_ = 0;
  int sounding_ = 0;  // voices holding a table: none means nothing to mix
  std::atomic<std::uint64_t> started_{0};
  Clock clock_ = nullptr;
  double fade_seconds_;  // a cut slice's fade-out
};

// The steady clock in nanoseconds, as the listener stamps input.
std::int64_t key_input_clock_ns();

}  // namespace sonitap::audio
