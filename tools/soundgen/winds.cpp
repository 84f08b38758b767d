// Winds as sustained additive voices. The bansuri is a bamboo flute: few
// harmonics and a lot of air, shaped by the bore's resonances. The shehnai is a
// double reed: many harmonics through two nasal formants.
#include <algorithm>
#include <cmath>

#include "instruments.hpp"
#include "sustained.hpp"

namespace soundgen {

namespace {

// ---- Bansuri -----------------------------------------------------------------

constexpr double kBansuriSa = 392.0;  // G4, Yaman scale

const SustainedVoice& bansuri_voice() {
  static const SustainedVoice v{0.016, 0.045, 5.0, 0.004, 0.12, [](int, double f) {
                             const double k = f / 440.0;
                             return 1.0 / (1.0 + 0.9 * k * k * k);
                           },
                           0.25};
  return v;
}

void add_bansuri(Mono& out, int rate, const Note& n, std::uint64_t seed) {
  add_sustained_note(out, rate, bansuri_voice(), n);
  Rng rng(seed);
  const SustainedVoice& v = bansuri_voice();
  const double length = static_cast<double>(out.size()) / rate - n.start;
  // Air through the bore: noise focused on the first harmonics...
  for (int k = 1; k <= 3; ++k)
    add_filtered_noise(out, rate, rng, n.start, length, Biquad::bandpass(rate, k * n.freq, 12.0),
                       [&, k](double t) { return n.gain * 2.2 / k * breath_envelope(t, v.attack, n.hold, v.release); });
  // ...a soft wide hiss, and the tongue's "t" that makes the note speak at once.
  add_filtered_noise(out, rate, rng, n.start, length, Biquad::highpass(rate, 2500, 0.7),
                     [&](double t) { return n.gain * 0.045 * breath_envelope(t, v.attack, n.hold, v.release); });
  add_filtered_noise(out, rate, rng, n.start, 0.05, Biquad::bandpass(rate, 1800, 0.9),
                     [&](double t) { return n.gain * 0.22 * std::exp(-t / 0.01); });
}

Note flute(int semitones, double hold, double gain = 1.0) { return {pitch(kBansuriSa, semitones), hold, gain, -0.35}; }

Recipe bansuri_sound(const char* name, double length, std::vector<Note> notes, std::uint64_t seed) {
  return {name, [=](int rate) {
            Mono out = silence(length, rate);
            for (std::size_t i = 0; i < notes.size(); ++i) add_bansuri(out, rate, notes[i], seed * 10 + i);
            return widen(out, rate, 0.2, seed);
          }};
}

// ---- Shehnai -----------------------------------------------------------------

constexpr double kShehnaiSa = 293.66;  // D4, Bhairav scale

double resonance(double f, double centre, double width) {
  const double x = (f - centre) / width;
  return 1.0 / (1.0 + x * x);
}

const SustainedVoice& shehnai_voice() {
  static const SustainedVoice v{0.007, 0.035, 5.6, 0.006, 0.13, [](int, double f) {
                             const double formants = 0.22 + resonance(f, 1150, 450) + 0.55 * resonance(f, 2700, 700);
                             const double roll = 1.0 / (1.0 + std::pow(f / 3600.0, 4));
                             return 0.35 * formants * roll / std::pow(f / 300.0, 0.5);
                           },
                           0.15};
  return v;
}

void add_shehnai(Mono& out, int rate, const Note& n, std::uint64_t seed) {
  add_sustained_note(out, rate, shehnai_voice(), n);
  Rng rng(seed);
  const SustainedVoice& v = shehnai_voice();
  const double length = static_cast<double>(out.size()) / rate - n.start;
  add_filtered_noise(out, rate, rng, n.start, length, Biquad::bandpass(rate, 2600, 1.2),
                     [&](double t) { return n.gain * 0.012 * breath_envelope(t, v.attack, n.hold, v.release); });
  add_filtered_noise(out, rate, rng, n.start, 0.03, Biquad::bandpass(rate, 1500, 1.0),
                     [&](double t) { return n.gain * 0.1 * std::exp(-t / 0.006); });
}

Note reed(int semitones, double hold, double gain = 1.0) { return {pitch(kShehnaiSa, semitones), hold, gain, -0.6, 0.035}; }

Recipe shehnai_sound(const char* name, double length, std::vector<Note> notes, std::uint64_t seed) {
  return {name, [=](int rate) {
            Mono out = silence(length, rate);
            for (std::size_t i = 0; i < notes.size(); ++i) add_shehnai(out, rate, notes[i], seed * 10 + i);
            return widen(out, rate, 0.2, seed);
          }};
}

}  // namespace

Recipes bansuri_sounds() {
  return {
      bansuri_sound("alpha", 0.22, {flute(4, 0.14)}, 1),
      bansuri_sound("numeric", 0.22, {flute(7, 0.14)}, 2),
      bansuri_sound("numpad", 0.2, {flute(9, 0.12)}, 3),
      bansuri_sound("enter", 0.4, {flute(0, 0.3)}, 4),
      bansuri_sound("backspace", 0.3, {with_scoop(flute(4, 0.2), 3.0, 0.07)}, 5),
      bansuri_sound("space", 0.36, {flute(-5, 0.26)}, 6),
      bansuri_sound("modifier", 0.12, {flute(2, 0.06, 0.8)}, 7),
      bansuri_sound("function", 0.22, {flute(12, 0.14)}, 8),
      bansuri_sound("escape", 0.3, {flute(9, 0.08), at(flute(6, 0.14), 0.1)}, 9),
      bansuri_sound("arrow", 0.1, {flute(11, 0.04, 0.8)}, 10),
      bansuri_sound("punctuation", 0.15, {flute(14, 0.07)}, 11),
      bansuri_sound("mouse-click", 0.08, {flute(12, 0.02, 0.7)}, 12),
      bansuri_sound("mouse-scroll", 0.07, {flute(16, 0.015, 0.6)}, 13),
  };
}

Recipes shehnai_sounds() {
  return {
      shehnai_sound("alpha", 0.22, {reed(4, 0.14)}, 1),
      shehnai_sound("numeric", 0.22, {reed(5, 0.14)}, 2),
      shehnai_sound("numpad", 0.48, {reed(7, 0.38)}, 3),
      shehnai_sound("enter", 0.4, {reed(0, 0.3)}, 4),
      shehnai_sound("backspace", 0.3, {with_scoop(reed(4, 0.2), 3.0, 0.08)}, 5),
      shehnai_sound("space", 0.36, {reed(-5, 0.26)}, 6),
      shehnai_sound("modifier", 0.12, {reed(1, 0.06, 0.8)}, 7),
      shehnai_sound("function", 0.48, {reed(12, 0.38)}, 8),
      shehnai_sound("escape", 0.3, {reed(8, 0.08), at(reed(7, 0.14), 0.1)}, 9),
      shehnai_sound("arrow", 0.1, {reed(11, 0.04, 0.8)}, 10),
      shehnai_sound("punctuation", 0.15, {reed(13, 0.07)}, 11),
      shehnai_sound("mouse-click", 0.08, {reed(12, 0.02, 0.7)}, 12),
      shehnai_sound("mouse-scroll", 0.07, {reed(16, 0.015, 0.6)}, 13),
  };
}

}  // namespace soundgen
