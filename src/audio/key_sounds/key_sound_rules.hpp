#pragma once

#include <bitset>
#include <cstdint>
#include <limits>
#include <optional>

#include "audio/key_sounds/key_input_queue.hpp"
#include "audio/key_sounds/key_sound_table.hpp"

namespace sonitap::audio {

// A small fast generator for the pitch and pan variation (render thread: no locks, no
// system calls). Quality needs are those of Math.random() in the page.
class VariationRandom {
 public:
  explicit VariationRandom(std::uint64_t seed = 0x9E3779B97F4A7C15ull) : state_(seed ? seed : 1) {}
  // Always `value`: lets a test compare decisions with the page's under a fixed draw.
  static VariationRandom constant(double value) {
    VariationRandom r;
    r.constant_ = value;
    return r;
  }
  // Uniform in [0, 1).
  double next() {
    if (constant_ >= 0) return constant_;
    state_ ^= state_ << 13;
    state_ ^= state_ >> 7;
    state_ ^= state_ << 17;
    return double(state_ >> 11) * 0x1.0p-53;
  }

 private:
  std::uint64_t state_;
  double constant_ = -1;
};

// One sound to start now.
struct VoiceStart {
  const AudioBuffer* buffer = nullptr;
  double offset = 0;  // seconds of buffer time
  double duration = std::numeric_limits<double>::infinity();
  float rate = 1;
  float gain = 1;
  bool panned = false;
  float pan = 0;
};

// The rules that decide whether an input event sounds, the same the page applies to its own
// input: a key already held does not sound again, a key that goes up plays its release
// (only when it was down), and so does a mouse button, the wheel sounds at most once per throttle interval, only the
// left and right buttons sound, nothing sounds while sound is off or the event is silent
// (muted). Then the variant, pitch and pan are drawn as the page would. Render thread only.
class KeySoundRules {
 public:
  std::optional<VoiceStart> decide(KeySoundTable& table, const KeyInput& input, VariationRandom& random);
  // Keys held are forgotten (capture stopped: their releases will not arrive).
  void forget_held() {
    held_.reset();
    held_buttons_.reset();
  }

 private:
  std::optional<VoiceStart> start(KeySoundTable& table, const KeySound& sound, int choice,
                                  VariationRandom& random) const;

  std::bitset<256> held_;
  std::bitset<2> held_buttons_;  // left, right
  std::int64_t last_wheel_ns_ = std::numeric_limits<std::int64_t>::min();
};

}  // namespace sonitap::audio
