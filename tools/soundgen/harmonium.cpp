// Harmonium: free brass reeds pumped by bellows. A reed's wave is close to a
// narrow pulse, so its harmonics follow the pulse's sinc comb; two reed banks
// a few cents apart give the instrument its gently beating, singing chords.
#include <cmath>

#include "instruments.hpp"
#include "sustained.hpp"

namespace soundgen {

namespace {

constexpr double kSa = 261.63;  // C4, Bilawal scale
constexpr double kBankDetune = 1.0025;  // about 4 cents

const SustainedVoice& reed_voice() {
  static const SustainedVoice v{0.009, 0.04, 0.0, 0.0, 1.0, [](int k, double f) {
                                  const double pulse = std::abs(std::sin(kPi * 0.28 * k)) / (kPi * 0.28 * k);
                                  const double nasal = 1.0 + 0.8 / (1.0 + std::pow((f - 1500.0) / 600.0, 2));
                                  return 0.5 * pulse * nasal / (1.0 + std::pow(f / 5000.0, 4));
                                },
                                0.08};
  return v;
}

// One key: the same note on both banks.
void add_key(Mono& out, int rate, int semitones, double hold, double gain, double start) {
  const double f = pitch(kSa, semitones);
  add_sustained_note(out, rate, reed_voice(), {f, hold, 0.55 * gain, 0.0, 0.03, start});
  add_sustained_note(out, rate, reed_voice(), {f * kBankDetune, hold, 0.45 * gain, 0.0, 0.03, start});
}

struct Press {
  std::vector<int> keys;
  double hold;
  double gain = 1.0;
  double start = 0.0;
};

Recipe sound(const char* name, double length, std::vector<Press> presses, std::uint64_t seed) {
  return {name, [=](int rate) {
            Mono out = silence(length, rate);
            Rng rng(seed);
            for (const Press& p : presses) {
              for (int k : p.keys) add_key(out, rate, k, p.hold, p.gain / std::sqrt(p.keys.size()), p.start);
              // The valve opening: a puff of bellows air.
              add_filtered_noise(out, rate, rng, p.start, 0.04, Biquad::bandpass(rate, 1200, 0.8),
                                 [&](double t) { return 0.1 * p.gain * std::exp(-t / 0.008); });
            }
            return widen(out, rate, 0.22, seed);
          }};
}

}  // namespace

Recipes harmonium_sounds() {
  return {
      sound("alpha", 0.2, {{{4}, 0.13}}, 1),
      sound("numeric", 0.2, {{{7}, 0.13}}, 2),
      sound("numpad", 0.2, {{{9}, 0.13}}, 3),
      sound("enter", 0.4, {{{0, 4, 7, 12}, 0.3}}, 4),
      sound("backspace", 0.3, {{{7}, 0.06, 0.9}, {{4}, 0.14, 1.0, 0.07}}, 5),
      sound("space", 0.38, {{{-12, -5, 0}, 0.28}}, 6),
      sound("modifier", 0.12, {{{2}, 0.06, 0.8}}, 7),
      sound("function", 0.22, {{{12, 19}, 0.14}}, 8),
      sound("escape", 0.3, {{{9}, 0.07}, {{5}, 0.14, 1.0, 0.09}}, 9),
      sound("arrow", 0.1, {{{11}, 0.04, 0.8}}, 10),
      sound("punctuation", 0.15, {{{14}, 0.07}}, 11),
      sound("mouse-click", 0.48, {{{0, 7}, 0.04, 0.8}}, 12),
      sound("mouse-scroll", 0.07, {{{16}, 0.02, 0.6}}, 13),
  };
}

}  // namespace soundgen
