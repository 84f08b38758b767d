// Temple bells: cast-bronze partials (hum, prime, minor-third tierce, quint,
// nominal and the bright upper group) with their own decays, struck by a
// clapper. A bell rings far longer than a keystroke, so each one is cut to
// length with a long smooth fade instead of a tail.
#include <cmath>
#include <utility>

#include "instruments.hpp"

namespace soundgen {

namespace {

constexpr double kSa = 392.0;  // G4

double note(int semitones) { return pitch(kSa, semitones); }

struct BellPartial {
  double ratio, amp, decay, split;
};
constexpr BellPartial kBell[] = {
    {0.5, 0.45, 2.2, 1.3},  {1.0, 0.8, 1.5, 2.1},   {1.19, 0.45, 1.1, 0.0}, {1.5, 0.22, 0.9, 0.0},
    {2.0, 0.85, 0.8, 3.2},  {2.51, 0.28, 0.5, 0.0}, {2.66, 0.32, 0.45, 2.6}, {3.01, 0.18, 0.35, 0.0},
    {4.07, 0.13, 0.2, 0.0}, {5.2, 0.07, 0.12, 0.0},
};

// `brightness` scales the upper partials (a soft or a hard strike); `hum`
// scales the low hum (a big bell).
void add_bell(Mono& out, int rate, double start, double prime, double gain, double brightness, double hum,
              std::uint64_t seed) {
  Rng rng(seed);
  std::vector<Partial> partials;
  for (const BellPartial& p : kBell) {
    double amp = gain * p.amp;
    if (p.ratio > 2.0) amp *= brightness;
    if (p.ratio < 1.0) amp *= hum;
    const double f = prime * p.ratio;
    if (p.split > 0) {
      partials.push_back({f, 0.55 * amp, p.decay, 0.0004, 1.0, 0.03, crest_phase(f), start});
      partials.push_back({f + p.split, 0.45 * amp, p.decay, 0.0004, 1.0, 0.03, crest_phase(f + p.split), start});
    } else {
      partials.push_back({f, amp, p.decay, 0.0004, 1.0, 0.03, crest_phase(f), start});
    }
  }
  add_partials(out, rate, partials);
  // The clapper's metallic tick.
  add_filtered_noise(out, rate, rng, start, 0.02, Biquad::bandpass(rate, std::min(prime * 7.3, 9000.0), 2.0),
                     [=](double t) { return 0.25 * gain * brightness * std::exp(-t / 0.0025); });
}

// Long raised-cosine fade over the last `share` of the buffer.
void cut_to_length(Mono& out, double share) {
  const std::size_t n = out.size(), fade = static_cast<std::size_t>(share * n);
  for (std::size_t k = 0; k < fade; ++k) out[n - fade + k] *= 0.5 + 0.5 * std::cos(kPi * (k + 1.0) / fade);
}

Recipe sound(const char* name, double length, Player play, std::uint64_t seed) {
  return voice(name, length, std::move(play), 0.25, seed, [](Mono& out, int) { cut_to_length(out, 0.45); });
}

}  // namespace

Recipes templebell_sounds() {
  return {
      sound("alpha", 0.3, [](Mono& o, int r) { add_bell(o, r, 0, note(4), 1.0, 0.8, 0.6, 1); }, 1),
      sound("numeric", 0.28, [](Mono& o, int r) { add_bell(o, r, 0, note(7), 1.0, 0.8, 0.6, 2); }, 2),
      sound("numpad", 0.26, [](Mono& o, int r) { add_bell(o, r, 0, note(9), 1.0, 0.8, 0.6, 3); }, 3),
      sound("enter", 0.5, [](Mono& o, int r) { add_bell(o, r, 0, note(-12), 1.0, 0.9, 1.0, 4); }, 4),
      sound("backspace", 0.36, [](Mono& o, int r) {
        add_bell(o, r, 0, note(7), 0.8, 0.8, 0.6, 5);
        add_bell(o, r, 0.1, note(2), 0.9, 0.7, 0.6, 55);
      }, 5),
      sound("space", 0.5, [](Mono& o, int r) { add_bell(o, r, 0, note(-17), 1.0, 0.7, 1.3, 6); }, 6),
      sound("modifier", 0.15, [](Mono& o, int r) { add_bell(o, r, 0, note(0), 1.0, 0.4, 0.5, 7); }, 7),
      sound("function", 0.25, [](Mono& o, int r) { add_bell(o, r, 0, note(12), 1.0, 1.0, 0.4, 8); }, 8),
      sound("escape", 0.3, [](Mono& o, int r) {
        add_bell(o, r, 0, note(2), 1.0, 0.8, 0.7, 9);
        add_bell(o, r, 0.06, note(-3), 0.6, 0.6, 0.7, 99);
      }, 9),
      sound("arrow", 0.12, [](Mono& o, int r) { add_bell(o, r, 0, note(19), 1.0, 0.6, 0.3, 10); }, 10),
      sound("punctuation", 0.18, [](Mono& o, int r) { add_bell(o, r, 0, note(21), 1.0, 0.6, 0.3, 11); }, 11),
      sound("mouse-click", 0.1, [](Mono& o, int r) { add_bell(o, r, 0, note(12), 1.0, 0.5, 0.2, 12); }, 12),
      sound("mouse-scroll", 0.08, [](Mono& o, int r) { add_bell(o, r, 0, note(16), 1.0, 0.5, 0.2, 13); }, 13),
      sound("mouse-left", 0.1, [](Mono& o, int r) { add_bell(o, r, 0, note(14), 1.0, 0.5, 0.2, 14); }, 14),
      sound("mouse-scroll-up", 0.48, [](Mono& o, int r) {
        add_bell(o, r, 0, note(16), 0.8, 0.6, 0.2, 15);
        add_bell(o, r, 0.08, note(19), 0.6, 0.6, 0.2, 16);
        add_bell(o, r, 0.16, note(21), 0.45, 0.6, 0.2, 17);
      }, 15),
  };
}

}  // namespace soundgen
