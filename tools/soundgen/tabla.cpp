// Tabla: the treble drum (dayan) as a loaded membrane whose modes fall close to
// harmonic ratios, and the bass drum (bayan) whose pitch the palm bends while it
// rings. Strokes differ in which modes the finger excites and how fast the hand
// damps them.
#include <cmath>
#include <utility>

#include "instruments.hpp"

namespace soundgen {

namespace {

constexpr double kDayan = 277.18;  // C#4, the tuned "Sa" of the treble drum

struct DayanStroke {
  double weights[5];  // modes 1..5
  double decay;       // ring of the first mode, seconds
  double damping;     // how much faster each higher mode dies
  double noise;       // finger strike noise level
  double noise_freq;  // its centre frequency
  double bend;        // momentary pitch rise from the strike's extra tension
};

constexpr DayanStroke kNa{{0.35, 1.0, 0.7, 0.35, 0.2}, 0.22, 0.5, 0.22, 2600, 1.012};
constexpr DayanStroke kTin{{1.0, 0.4, 0.22, 0.1, 0.05}, 0.28, 0.8, 0.14, 1900, 1.008};
constexpr DayanStroke kTe{{0.3, 0.5, 0.4, 0.3, 0.2}, 0.035, 0.3, 0.4, 3000, 1.0};
constexpr DayanStroke kTun{{1.0, 0.18, 0.06, 0.02, 0.0}, 0.42, 1.0, 0.1, 1300, 1.01};
constexpr DayanStroke kRim{{0.2, 0.6, 1.0, 0.6, 0.35}, 0.2, 0.4, 0.18, 3600, 1.012};

void add_dayan(Mono& out, int rate, const DayanStroke& s, double gain, std::uint64_t seed) {
  std::vector<Partial> modes;
  Rng rng(seed);
  for (int n = 1; n <= 5; ++n) {
    const double w = s.weights[n - 1] * gain;
    if (w <= 0) continue;
    const double f = kDayan * n * (1.0 + 0.0015 * (n - 1));
    const double decay = s.decay / (1.0 + s.damping * (n - 1));
    // Each mode is a nearly degenerate pair: the slow beat is what makes a
    // struck membrane shimmer instead of sounding like a sine.
    modes.push_back({f, 0.6 * w, decay, 0.0006, s.bend, 0.025, rng.range(0, kTwoPi)});
    modes.push_back({f * 1.004, 0.4 * w, decay * 0.8, 0.0006, s.bend, 0.025, rng.range(0, kTwoPi)});
  }
  // The membrane's unloaded modes: inharmonic and quickly gone.
  for (double ratio : {6.3, 7.9, 9.6})
    modes.push_back({kDayan * ratio, 0.05 * gain, 0.012, 0.0004, 1.0, 0.03, rng.range(0, kTwoPi)});
  add_partials(out, rate, modes);
  add_filtered_noise(out, rate, rng, 0.0, 0.04, Biquad::bandpass(rate, s.noise_freq, 1.1),
                     [&](double t) { return s.noise * gain * std::exp(-t / 0.005); });
}

// Bass stroke: the pitch moves from `from` to `to` Hz with time constant
// `glide` as the palm presses into or lifts off the head.
void add_bayan(Mono& out, int rate, double from, double to, double glide, double decay, double gain,
               std::uint64_t seed) {
  auto freq = [=](double t) { return to + (from - to) * std::exp(-t / glide); };
  const double length = static_cast<double>(out.size()) / rate;
  add_swept_sine(out, rate, 0.0, length, freq,
                 [=](double t) { return gain * env_ad(t, 0.0015, decay); }, 0.4);
  add_swept_sine(out, rate, 0.0, length, [=](double t) { return 2.0 * freq(t); },
                 [=](double t) { return 0.22 * gain * env_ad(t, 0.001, decay * 0.45); }, 1.1);
  add_swept_sine(out, rate, 0.0, length, [=](double t) { return 3.02 * freq(t); },
                 [=](double t) { return 0.08 * gain * env_ad(t, 0.001, decay * 0.25); }, 2.0);
  Rng rng(seed);
  add_filtered_noise(out, rate, rng, 0.0, 0.05, Biquad::lowpass(rate, 420, 0.9),
                     [=](double t) { return 0.5 * gain * std::exp(-t / 0.009); });
}

// "Ka": the flat hand slaps the bass head, which cannot ring.
void add_slap(Mono& out, int rate, double gain, std::uint64_t seed) {
  Rng rng(seed);
  add_filtered_noise(out, rate, rng, 0.0, 0.06, Biquad::bandpass(rate, 700, 0.8),
                     [=](double t) { return 0.9 * gain * std::exp(-t / 0.012); });
  add_partials(out, rate, {{168, 0.35 * gain, 0.03, 0.0008, 1.02, 0.01}, {265, 0.2 * gain, 0.02, 0.0008}});
}

Recipe stroke(const char* name, double length, Player play, std::uint64_t seed) {
  return voice(name, length, std::move(play), 0.12, seed);
}

}  // namespace

Recipes tabla_sounds() {
  return {
      stroke("alpha", 0.22, [](Mono& o, int r) { add_dayan(o, r, kNa, 1.0, 11); }, 1),
      stroke("numeric", 0.22, [](Mono& o, int r) { add_dayan(o, r, kTin, 1.0, 12); }, 2),
      stroke("numpad", 0.18, [](Mono& o, int r) {
        add_dayan(o, r, kTe, 0.8, 13);
        Mono second(o.size(), 0.0);
        add_dayan(second, r, kNa, 0.7, 14);
        mix(o, second, 1.0, frames_for(0.055, r));
      }, 3),
      stroke("enter", 0.42, [](Mono& o, int r) {
        add_bayan(o, r, 92, 112, 0.08, 0.2, 1.0, 15);
        add_dayan(o, r, kNa, 0.8, 16);
      }, 4),
      stroke("backspace", 0.32, [](Mono& o, int r) { add_bayan(o, r, 138, 86, 0.09, 0.16, 1.0, 17); }, 5),
      stroke("space", 0.36, [](Mono& o, int r) { add_bayan(o, r, 96, 108, 0.06, 0.2, 1.0, 18); }, 6),
      stroke("modifier", 0.1, [](Mono& o, int r) { add_dayan(o, r, kTe, 0.6, 19); }, 7),
      stroke("function", 0.2, [](Mono& o, int r) { add_dayan(o, r, kRim, 1.0, 20); }, 8),
      stroke("escape", 0.3, [](Mono& o, int r) { add_dayan(o, r, kTun, 1.0, 21); }, 9),
      stroke("arrow", 0.08, [](Mono& o, int r) { add_dayan(o, r, kTe, 0.7, 22); }, 10),
      stroke("punctuation", 0.13, [](Mono& o, int r) { add_dayan(o, r, kTin, 0.9, 23); }, 11),
      stroke("mouse-click", 0.1, [](Mono& o, int r) { add_slap(o, r, 1.0, 24); }, 12),
      stroke("mouse-scroll", 0.07, [](Mono& o, int r) { add_dayan(o, r, kTe, 0.5, 25); }, 13),
  };
}

}  // namespace soundgen
