// Nature: water drops (a small air bubble ringing as it rises, so its pitch
// climbs) and leaves (clusters of tiny crackles) are synthesized: the bank
// holds no recording of either. Wood knocks are the bank's recorded woodblock,
// tuned down to a branch or a hollow log.
#include <cmath>
#include <utility>

#include "instruments.hpp"
#include "sampled.hpp"

namespace soundgen {

namespace {

// `rise` is the pitch change over the bubble's life: +0.6 climbs by 60 %,
// negative values fall.
void add_drop(Mono& out, int rate, double start, double freq, double rise, double decay, double gain,
              std::uint64_t seed) {
  add_swept_sine(out, rate, start, 6 * decay,
                 [=](double t) { return freq * (1.0 + rise * (1.0 - std::exp(-t / (0.8 * decay)))); },
                 [=](double t) { return gain * env_ad(t, 0.0005, decay); });
  // The surface breaking: a faint splash above the bubble.
  Rng rng(seed);
  add_filtered_noise(out, rate, rng, start, 0.01, Biquad::bandpass(rate, std::min(freq * 3, 6000.0), 1.5),
                     [=](double t) { return 0.08 * gain * std::exp(-t / 0.0015); });
}

// Leaves: crackles scattered over `length` seconds, densest at `peak`, the
// first one at once.
void add_leaves(Mono& out, int rate, double length, double peak, int grains, double gain, std::uint64_t seed) {
  Rng rng(seed);
  for (int g = 0; g < grains; ++g) {
    // Draw the grain's time from a skewed distribution around `peak`.
    const double u = rng.uniform();
    const double t = g == 0 ? 0.0 : (u < 0.5 ? peak * std::sqrt(2 * u) : length - (length - peak) * std::sqrt(2 * (1 - u)));
    const double dur = rng.range(0.003, 0.012);
    const double centre = rng.range(1200, 4500);
    const double level = gain * rng.range(0.3, 1.0) * (g == 0 ? 1.0 : 0.9);
    add_filtered_noise(out, rate, rng, t * 0.92, dur * 3, Biquad::bandpass(rate, centre, 1.3),
                       [=](double s) { return level * env_ad(s, 0.0003, dur); });
  }
}

Recipe sound(const char* name, double length, Player play, std::uint64_t seed) {
  return voice(name, length, std::move(play), 0.3, seed, [](Mono& out, int rate) {
    // Outdoors the top end is soft: nothing here should hiss.
    Biquad air = Biquad::lowpass(rate, 7000, 0.6);
    air.run(out);
  });
}

constexpr Preset kWoodblock{0, 115};

// A knock `key` (MIDI) on wood, its ring shortened by `damp` seconds.
Recipe knock(const char* name, double length, int key, double damp, std::vector<Stroke> more = {}) {
  std::vector<Stroke> strokes = {damped({{kWoodblock, key, 100, 0.05}}, damp)};
  strokes.insert(strokes.end(), more.begin(), more.end());
  return sampled(name, length, std::move(strokes));
}

}  // namespace

Recipes nature_sounds() {
  return {
      sound("alpha", 0.16, [](Mono& o, int r) { add_drop(o, r, 0, 900, 0.6, 0.035, 1.0, 1); }, 1),
      sound("numeric", 0.15, [](Mono& o, int r) { add_drop(o, r, 0, 1200, 0.5, 0.03, 1.0, 2); }, 2),
      sound("numpad", 0.15, [](Mono& o, int r) { add_drop(o, r, 0, 1050, 0.8, 0.03, 1.0, 3); }, 3),
      sound("enter", 0.35, [](Mono& o, int r) {
        add_drop(o, r, 0, 480, 0.9, 0.06, 1.0, 4);
        add_drop(o, r, 0.1, 1300, 0.5, 0.025, 0.35, 44);
      }, 4),
      sound("backspace", 0.25, [](Mono& o, int r) { add_drop(o, r, 0, 1400, -0.5, 0.06, 1.0, 5); }, 5),
      knock("space", 0.3, 48, 0.07),
      sound("modifier", 0.1, [](Mono& o, int r) { add_leaves(o, r, 0.08, 0.02, 7, 0.6, 7); }, 7),
      sound("function", 0.2, [](Mono& o, int r) {
        add_drop(o, r, 0, 1600, 0.5, 0.025, 0.9, 8);
        add_drop(o, r, 0.07, 2000, 0.5, 0.025, 0.8, 88);
      }, 8),
      knock("escape", 0.25, 60, 0.06, {at(damped({{kWoodblock, 58, 90, 0.05}}, 0.06), 0.085, 0.8)}),
      sound("arrow", 0.08, [](Mono& o, int r) { add_drop(o, r, 0, 1500, 0.4, 0.015, 1.0, 10); }, 10),
      knock("punctuation", 0.12, 69, 0.04),
      knock("mouse-click", 0.1, 64, 0.04),
      sound("mouse-scroll", 0.58, [](Mono& o, int r) { add_leaves(o, r, 0.54, 0.12, 60, 0.5, 13); }, 13),
  };
}

}  // namespace soundgen
