// Nada yoga: singing bowls struck with a felt mallet and pure sine tones, on
// the pentatonic Bhupali scale. Every partial is a pair a few hertz apart, so
// the tones breathe with the slow beating bowls are loved for.
#include <cmath>
#include <utility>

#include "instruments.hpp"

namespace soundgen {

namespace {

constexpr double kSa = 293.66;  // D4

double note(int semitones) { return pitch(kSa, semitones); }

// Bowl modes: the free rim's bending modes, with beat rates that differ per mode.
struct Mode {
  double ratio, amp, decay, beat;
};
constexpr Mode kBowl[] = {{1.0, 1.0, 1.4, 2.7}, {2.76, 0.42, 0.9, 3.9}, {5.40, 0.18, 0.55, 5.3}, {8.93, 0.07, 0.3, 6.8}};

void add_bowl(Mono& out, int rate, double start, double fundamental, double gain, double brightness, std::uint64_t seed) {
  Rng rng(seed);
  std::vector<Partial> partials;
  double tilt = 1.0;
  for (const Mode& m : kBowl) {
    const double amp = gain * m.amp * tilt;
    partials.push_back({fundamental * m.ratio, 0.6 * amp, m.decay, 0.0012, 1.0, 0.03, crest_phase(fundamental * m.ratio), start});
    partials.push_back({fundamental * m.ratio + m.beat, 0.4 * amp, m.decay, 0.0012, 1.0, 0.03, crest_phase(fundamental * m.ratio + m.beat), start});
    tilt *= brightness;
  }
  add_partials(out, rate, partials);
  // The felt mallet's soft knock.
  add_filtered_noise(out, rate, rng, start, 0.03, Biquad::lowpass(rate, 1200, 0.7),
                     [=](double t) { return 0.35 * gain * std::exp(-t / 0.004); });
}

// A sine tone with a twin `beat` Hz above it and a faint octave.
void add_tone(Mono& out, int rate, double start, double freq, double gain, double beat, double decay) {
  add_partials(out, rate,
               {{freq, 0.6 * gain, decay, 0.0015, 1.0, 0.03, 0.0, start},
                {freq + beat, 0.45 * gain, decay, 0.0015, 1.0, 0.03, 1.3, start},
                {2 * freq, 0.06 * gain, decay * 0.5, 0.002, 1.0, 0.03, 0.4, start}});
  // A breath of air so the tone speaks at once despite its soft rise.
  Rng rng(static_cast<std::uint64_t>(freq * 100));
  add_filtered_noise(out, rate, rng, start, 0.02, Biquad::bandpass(rate, freq * 2, 1.5),
                     [=](double t) { return 0.12 * gain * std::exp(-t / 0.004); });
}

Recipe sound(const char* name, double length, Player play, std::uint64_t seed) {
  return voice(name, length, std::move(play), 0.25, seed);
}

}  // namespace

Recipes nadayoga_sounds() {
  return {
      sound("alpha", 0.26, [](Mono& o, int r) { add_bowl(o, r, 0, note(7), 1.0, 0.9, 1); }, 1),
      sound("numeric", 0.24, [](Mono& o, int r) { add_tone(o, r, 0, note(9), 1.0, 3.5, 0.35); }, 2),
      sound("numpad", 0.22, [](Mono& o, int r) { add_bowl(o, r, 0, note(16), 1.0, 0.8, 3); }, 3),
      sound("enter", 0.45, [](Mono& o, int r) {
        add_bowl(o, r, 0, note(-12), 1.0, 1.0, 4);
        add_tone(o, r, 0, note(0), 0.6, 2.5, 0.6);
      }, 4),
      sound("backspace", 0.3, [](Mono& o, int r) {
        // A soft sigh downwards: the tone glides from A4 to E4.
        const double from = note(7), to = note(2);
        auto glide = [=](double t) { return to + (from - to) * std::exp(-t / 0.07); };
        add_swept_sine(o, r, 0, 0.3, glide, [](double t) { return 0.6 * env_ad(t, 0.0015, 0.3); });
        add_swept_sine(o, r, 0, 0.3, [=](double t) { return glide(t) + 3.0; },
                       [](double t) { return 0.45 * env_ad(t, 0.0015, 0.3); }, 1.3);
        Rng rng(5);
        add_filtered_noise(o, r, rng, 0, 0.02, Biquad::bandpass(r, from * 2, 1.5),
                           [](double t) { return 0.12 * std::exp(-t / 0.004); });
      }, 5),
      sound("space", 0.42, [](Mono& o, int r) { add_bowl(o, r, 0, note(-17), 1.0, 1.1, 6); }, 6),
      sound("modifier", 0.12, [](Mono& o, int r) { add_tone(o, r, 0, note(2), 1.0, 4.0, 0.15); }, 7),
      sound("function", 0.22, [](Mono& o, int r) { add_bowl(o, r, 0, note(24), 1.0, 0.6, 8); }, 8),
      sound("escape", 0.3, [](Mono& o, int r) {
        add_bowl(o, r, 0, note(9), 0.8, 0.8, 9);
        add_bowl(o, r, 0.09, note(4), 0.9, 0.8, 10);
      }, 9),
      sound("arrow", 0.1, [](Mono& o, int r) { add_tone(o, r, 0, note(12), 1.0, 5.0, 0.1); }, 10),
      sound("punctuation", 0.15, [](Mono& o, int r) { add_bowl(o, r, 0, note(14), 1.0, 0.8, 11); }, 11),
      sound("mouse-click", 0.1, [](Mono& o, int r) { add_bowl(o, r, 0, note(4), 1.0, 0.7, 12); }, 12),
      sound("mouse-scroll", 0.08, [](Mono& o, int r) { add_tone(o, r, 0, note(19), 1.0, 6.0, 0.06); }, 13),
  };
}

}  // namespace soundgen
