#pragma once

// Synthetic takes: clicks with known onsets over a room's noise, and the listener's events
// a few milliseconds before (or after) each.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <string>
#include <vector>

#include "recording/take_slicer.hpp"

namespace sonitap::recording::testing {

// One key action: its event time, and where its sound really starts (no sound: silent key).
struct Hit {
  std::string key;
  bool press = true;
  double event = 0;        // s
  double delay = 0.004;    // s from the event to the sound
  float amplitude = 0.3f;  // 0: no sound
  double onset() const { return event + delay; }
};

// A click: a bright decaying burst, a tone and noise, starting at full strength.
inline void add_click(std::vector<float>& out, double rate, double at, float amplitude, std::uint32_t seed) {
  const auto first = static_cast<std::size_t>(std::llround(at * rate));
  std::uint32_t state = seed * 2654435761u + 1;
  const double tone = 2500 + seed % 7 * 300;
  for (std::size_t i = 0; i < static_cast<std::size_t>(0.08 * rate) && first + i < out.size(); ++i) {
    const double t = static_cast<double>(i) / rate;
    state = state * 1664525u + 1013904223u;
    const double noise = static_cast<double>(state >> 8) / double(1 << 24) * 2 - 1;
    const double v = (0.6 * std::cos(2 * std::numbers::pi * tone * t) + 0.4 * noise) * std::exp(-t / 0.008);
    out[first + i] = std::clamp(out[first + i] + amplitude * static_cast<float>(v), -1.0f, 1.0f);
  }
}

// Gaussian-ish room noise of the given RMS.
inline std::vector<float> room(double seconds, double rate, float rms, std::uint32_t seed = 7) {
  std::vector<float> out(static_cast<std::size_t>(seconds * rate));
  std::uint32_t state = seed;
  for (float& v : out) {
    double sum = 0;
    for (int k = 0; k < 4; ++k) {
      state = state * 1664525u + 1013904223u;
      sum += static_cast<double>(state >> 8) / double(1 << 24) - 0.5;
    }
    v = static_cast<float>(sum * std::sqrt(3.0) * rms);  // 4 uniforms: variance 1/3
  }
  return out;
}

struct Take {
  MonoAudio audio;
  std::vector<TakeEvent> events;
  NoiseFloor floor;
};

// `hits` over `seconds` of room noise; the noise floor measured from a second of the same room.
inline Take make_take(const std::vector<Hit>& hits, double seconds, float noise_rms, double rate = 48000) {
  Take take;
  take.audio.rate = rate;
  take.audio.samples = room(seconds, rate, noise_rms);
  std::uint32_t seed = 1;
  for (const Hit& h : hits) {
    if (h.amplitude > 0) add_click(take.audio.samples, rate, h.onset(), h.amplitude, seed++);
    take.events.push_back({h.key, h.press, h.event});
  }
  take.floor = measure_noise_floor({room(1, rate, noise_rms, 99), rate});
  return take;
}

}  // namespace sonitap::recording::testing
