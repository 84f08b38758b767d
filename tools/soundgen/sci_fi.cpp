// Sci-fi terminal: two-operator FM blips and zaps on an A minor pentatonic.
// The modulation index dies faster than the tone, so every blip starts with a
// little metallic edge and settles into a clean sine.
#include <cmath>
#include <utility>

#include "instruments.hpp"

namespace soundgen {

namespace {

constexpr double kA5 = 880.0;

struct Blip {
  double carrier;           // Hz, after the sweep has settled
  double ratio;             // modulator frequency / carrier frequency
  double index;             // peak modulation index
  double index_decay;       // seconds
  double decay;             // amplitude decay, seconds
  double sweep = 1.0;       // start frequency / carrier
  double sweep_time = 0.01; // seconds
  double attack = 0.0006;
  double warble_rate = 0.0, warble_depth = 0.0;
  double gain = 1.0;
};

void add_blip(Mono& out, int rate, double start, const Blip& b) {
  const double dt = 1.0 / rate;
  double carrier_phase = 0, mod_phase = 0;
  for (std::size_t i = frames_for(start, rate); i < out.size(); ++i) {
    const double t = (i - frames_for(start, rate)) * dt;
    double f = b.carrier * (1.0 + (b.sweep - 1.0) * std::exp(-t / b.sweep_time));
    f *= 1.0 + b.warble_depth * std::sin(kTwoPi * b.warble_rate * t);
    const double index = b.index * std::exp(-t / b.index_decay);
    out[i] += b.gain * env_ad(t, b.attack, b.decay) * std::sin(carrier_phase + index * std::sin(mod_phase));
    carrier_phase += kTwoPi * f * dt;
    mod_phase += kTwoPi * f * b.ratio * dt;
  }
}

Recipe sound(const char* name, double length, Player play, std::uint64_t seed) {
  return voice(name, length, std::move(play), 0.22, seed, [](Mono& out, int rate) {
    Biquad soften = Biquad::lowpass(rate, 8000, 0.6);
    soften.run(out);
  });
}

double note(int semitones) { return pitch(kA5, semitones); }

}  // namespace

Recipes sci_fi_sounds() {
  return {
      sound("alpha", 0.1, [](Mono& o, int r) { add_blip(o, r, 0, {note(0), 2.0, 1.4, 0.03, 0.045, 1.06}); }, 1),
      sound("numeric", 0.1, [](Mono& o, int r) { add_blip(o, r, 0, {note(3), 2.0, 1.2, 0.03, 0.045, 1.06}); }, 2),
      sound("numpad", 0.09, [](Mono& o, int r) { add_blip(o, r, 0, {note(7), 3.0, 0.9, 0.025, 0.04, 1.05}); }, 3),
      sound("enter", 0.3, [](Mono& o, int r) {
        add_blip(o, r, 0, {note(-12), 1.0, 2.0, 0.06, 0.16, 1.1, 0.02, 0.0008, 0, 0, 0.8});
        add_blip(o, r, 0, {note(0), 2.0, 1.2, 0.03, 0.06, 1.04});
        add_blip(o, r, 0.07, {note(7), 2.0, 1.2, 0.03, 0.09, 1.04, 0.01, 0.0015});
      }, 4),
      sound("backspace", 0.22, [](Mono& o, int r) {
        add_blip(o, r, 0, {note(-12), 1.5, 1.8, 0.1, 0.09, 4.0, 0.06});
      }, 5),
      sound("space", 0.28, [](Mono& o, int r) {
        add_blip(o, r, 0, {note(-24), 0.5, 2.5, 0.08, 0.12, 1.6, 0.05, 0.001});
        Rng rng(51);
        add_filtered_noise(o, r, rng, 0, 0.2, Biquad::bandpass(r, 900, 0.9),
                           [](double t) { return 0.12 * env_ad(t, 0.002, 0.05); });
      }, 6),
      sound("modifier", 0.09, [](Mono& o, int r) { add_blip(o, r, 0, {note(-7), 1.0, 0.6, 0.03, 0.04}); }, 7),
      sound("function", 0.18, [](Mono& o, int r) {
        add_blip(o, r, 0, {note(12), 3.01, 1.0, 0.04, 0.07, 0.6, 0.03, 0.0006, 30.0, 0.015});
      }, 8),
      sound("escape", 0.25, [](Mono& o, int r) {
        add_blip(o, r, 0, {note(7), 1.5, 1.2, 0.03, 0.05, 1.03});
        add_blip(o, r, 0.08, {note(0), 1.5, 1.2, 0.03, 0.08, 1.03, 0.01, 0.0015});
      }, 9),
      sound("arrow", 0.03, [](Mono& o, int r) { add_blip(o, r, 0, {note(10), 2.0, 0.8, 0.01, 0.008}); }, 10),
      sound("punctuation", 0.12, [](Mono& o, int r) { add_blip(o, r, 0, {note(15), 1.41, 1.2, 0.02, 0.04}); }, 11),
      sound("mouse-click", 0.06, [](Mono& o, int r) { add_blip(o, r, 0, {note(5), 0.5, 1.0, 0.012, 0.018}); }, 12),
      sound("mouse-scroll", 0.05, [](Mono& o, int r) { add_blip(o, r, 0, {note(19), 1.0, 0.4, 0.01, 0.01}); }, 13),
  };
}

}  // namespace soundgen
