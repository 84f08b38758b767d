// Nature: water drops (a small air bubble ringing as it rises, so its pitch
// climbs), wood knocks (a few inharmonic bending modes of a block that die in
// tens of milliseconds) and leaves (clusters of tiny crackles).
#include <cmath>
#include <utility>

#include "instruments.hpp"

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

void add_knock(Mono& out, int rate, double start, double freq, double gain, double ring, std::uint64_t seed) {
  std::vector<Partial> modes;
  const double ratios[] = {1.0, 2.58, 4.54, 6.9};
  const double amps[] = {1.0, 0.45, 0.2, 0.08};
  const double decays[] = {0.06, 0.028, 0.014, 0.008};
  for (int k = 0; k < 4; ++k)
    modes.push_back({freq * ratios[k], gain * amps[k], ring * decays[k], 0.0004, 1.0, 0.03, 0.0, start});
  add_partials(out, rate, modes);
  Rng rng(seed);
  add_filtered_noise(out, rate, rng, start, 0.02, Biquad::bandpass(rate, 2600, 0.9),
                     [=](double t) { return 0.3 * gain * std::exp(-t / 0.002); });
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
      sound("space", 0.3, [](Mono& o, int r) { add_knock(o, r, 0, 190, 1.0, 2.2, 6); }, 6),
      sound("modifier", 0.1, [](Mono& o, int r) { add_leaves(o, r, 0.08, 0.02, 7, 0.6, 7); }, 7),
      sound("function", 0.2, [](Mono& o, int r) {
        add_drop(o, r, 0, 1600, 0.5, 0.025, 0.9, 8);
        add_drop(o, r, 0.07, 2000, 0.5, 0.025, 0.8, 88);
      }, 8),
      sound("escape", 0.25, [](Mono& o, int r) {
        add_knock(o, r, 0, 520, 1.0, 1.0, 9);
        add_knock(o, r, 0.085, 470, 0.8, 1.0, 99);
      }, 9),
      sound("arrow", 0.08, [](Mono& o, int r) { add_drop(o, r, 0, 1500, 0.4, 0.015, 1.0, 10); }, 10),
      sound("punctuation", 0.12, [](Mono& o, int r) { add_knock(o, r, 0, 900, 1.0, 0.7, 11); }, 11),
      sound("mouse-click", 0.1, [](Mono& o, int r) { add_knock(o, r, 0, 650, 1.0, 0.8, 12); }, 12),
      sound("mouse-scroll", 0.58, [](Mono& o, int r) { add_leaves(o, r, 0.54, 0.12, 60, 0.5, 13); }, 13),
  };
}

}  // namespace soundgen
