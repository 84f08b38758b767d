// Plucked strings as modal sums: each harmonic of a slightly stiff string with
// its own decay and the comb of the pluck position, bent by the left hand's
// slides (gamaka, meend). The veena sounds round and woody through its gourd;
// the sitar's curved bridge (jawari) makes a bright formant that sweeps down as
// the note dies, and its sympathetic strings answer with a soft shimmer.
#include <algorithm>
#include <cmath>

#include "instruments.hpp"

namespace soundgen {

namespace {

struct Pluck {
  double freq;           // settled pitch, Hz
  double decay;          // ring of the fundamental, seconds
  double gain = 1.0;
  double position = 0.13;  // pluck point along the string (comb in the spectrum)
  double tilt = 1.1;       // harmonic roll-off exponent: larger is darker
  double slide = 0.0;      // semitones the pitch starts away from `freq`
  double slide_time = 0.05;
  double jawari = 0.0;     // strength of the bridge's buzzing formant
  double start = 0.0;
};

void add_string(Mono& out, int rate, const Pluck& p) {
  constexpr double kStiffness = 0.00008;
  const double dt = 1.0 / rate;
  const double glide = std::pow(2.0, p.slide / 12.0);
  const std::size_t first = frames_for(p.start, rate);
  for (int n = 1; n <= 48; ++n) {
    const double ratio = n * std::sqrt(1.0 + kStiffness * n * n);
    if (p.freq * ratio * std::max(glide, 1.0) >= 0.45 * rate) break;
    const double amp = p.gain * std::abs(std::sin(n * kPi * p.position)) / std::pow(n, p.tilt);
    const double decay = p.decay / (1.0 + 0.11 * (n - 1));
    // Released from rest, the string pulls on the bridge at once.
    double phase = crest_phase(p.freq * ratio * glide);
    for (std::size_t i = first; i < out.size(); ++i) {
      const double t = (i - first) * dt;
      double a = amp * env_ad(t, 0.0004, decay);
      if (p.jawari > 0) {
        // The bridge's formant starts high and sinks towards the fundamental.
        const double centre = 450.0 + 3000.0 * std::exp(-t / 0.1);
        const double octaves = std::log2(n * p.freq / centre);
        a *= 1.0 + p.jawari * std::exp(-octaves * octaves * 3.0) * std::min(n, 16) * 0.3;
      }
      if (t > 0.05 && a < 1e-7) break;
      out[i] += a * std::sin(phase);
      phase += kTwoPi * p.freq * ratio * (1.0 + (glide - 1.0) * std::exp(-t / p.slide_time)) * dt;
    }
  }
}

void add_pick_noise(Mono& out, int rate, double start, double centre, double gain, std::uint64_t seed) {
  Rng rng(seed);
  add_filtered_noise(out, rate, rng, start, 0.02, Biquad::bandpass(rate, centre, 1.4),
                     [=](double t) { return gain * std::exp(-t / 0.0025); });
}

// ---- Veena -----------------------------------------------------------------

constexpr double kVeenaSa = 146.83;  // D3, Mohanam scale

Pluck veena(int semitones, double decay, double gain = 1.0) {
  Pluck p{pitch(kVeenaSa, semitones), decay, gain};
  p.position = 0.11;
  p.tilt = 1.25;
  return p;
}

Recipe veena_note(const char* name, double length, std::vector<Pluck> plucks, std::uint64_t seed) {
  return {name, [=](int rate) {
            Mono out = silence(length, rate);
            for (const Pluck& p : plucks) {
              add_string(out, rate, p);
              add_pick_noise(out, rate, p.start, 2200, 0.12 * p.gain, seed + 100);
            }
            // The gourd and the hollow neck: a warm low body, a softened top.
            Biquad body = Biquad::peaking(rate, 210, 1.1, 4.0);
            Biquad neck = Biquad::peaking(rate, 520, 1.4, 2.5);
            Biquad top = Biquad::lowpass(rate, 5200, 0.7);
            for (double& s : out) s = top.process(neck.process(body.process(s)));
            return widen(out, rate, 0.2, seed);
          }};
}

// ---- Sitar -----------------------------------------------------------------

constexpr double kSitarSa = 138.59;  // C#3, Yaman scale
constexpr int kYaman[] = {0, 2, 4, 6, 7, 9, 11};

Pluck sitar(int semitones, double decay, double gain = 1.0) {
  Pluck p{pitch(kSitarSa, semitones), decay, gain};
  p.position = 0.08;
  p.tilt = 1.1;
  p.jawari = 0.8;
  return p;
}

// The sympathetic strings, tuned to the raga, pick up what the played string
// gives them. Each ear hears a different half of them. How much they build up
// depends on how the note's harmonics meet their tunings, so their sum is set
// to a fixed share of the played string's energy.
Stereo sympathetic(const Mono& dry, int rate, double share_db) {
  Stereo out{Mono(dry.size(), 0.0), Mono(dry.size(), 0.0)};
  for (int side = 0; side < 2; ++side) {
    Mono& channel = side == 0 ? out.left : out.right;
    std::vector<Resonator> strings;
    for (int k = side; k < 7; k += 2) strings.emplace_back(rate, pitch(kSitarSa * 2, kYaman[k]), 1.6);
    strings.emplace_back(rate, kSitarSa * (side == 0 ? 4 : 2), 1.6);
    for (std::size_t i = 0; i < dry.size(); ++i) {
      double ring = 0;
      for (Resonator& s : strings) ring += s.process(dry[i]);
      channel[i] += ring;
    }
  }
  double dry_energy = 0, ring_energy = 0;
  for (std::size_t i = 0; i < dry.size(); ++i) {
    dry_energy += 2 * dry[i] * dry[i];
    ring_energy += out.left[i] * out.left[i] + out.right[i] * out.right[i];
  }
  if (ring_energy > 0) {
    const double gain = std::pow(10.0, share_db / 20.0) * std::sqrt(dry_energy / ring_energy);
    scale(out.left, gain);
    scale(out.right, gain);
  }
  return out;
}

Recipe sitar_note(const char* name, double length, std::vector<Pluck> plucks, std::uint64_t seed) {
  return {name, [=](int rate) {
            Mono out = silence(length, rate);
            for (const Pluck& p : plucks) {
              add_string(out, rate, p);
              add_pick_noise(out, rate, p.start, 3000, 0.15 * p.gain, seed + 100);
            }
            Biquad gourd = Biquad::peaking(rate, 330, 1.2, 3.0);
            Biquad top = Biquad::lowpass(rate, 5500, 0.7);
            for (double& s : out) s = top.process(gourd.process(s));
            Stereo shimmer = sympathetic(out, rate, -15.0);
            Stereo wide = widen(out, rate, 0.15, seed);
            for (std::size_t i = 0; i < out.size(); ++i) {
              wide.left[i] += shimmer.left[i];
              wide.right[i] += shimmer.right[i];
            }
            return wide;
          }};
}

Pluck with(Pluck p, double slide, double slide_time, double start = 0.0) {
  p.slide = slide;
  p.slide_time = slide_time;
  p.start = start;
  return p;
}

}  // namespace

Recipes veena_sounds() {
  return {
      veena_note("alpha", 0.24, {veena(7, 0.5)}, 1),
      veena_note("numeric", 0.24, {veena(9, 0.5)}, 2),
      veena_note("numpad", 0.48, {with(veena(12, 0.45), -1.0, 0.04)}, 3),
      veena_note("enter", 0.48, {veena(0, 0.8), veena(12, 0.6, 0.35)}, 4),
      veena_note("backspace", 0.48, {with(veena(4, 0.5), 3.0, 0.09)}, 5),
      veena_note("space", 0.48, {veena(-5, 0.8), veena(7, 0.6, 0.25)}, 6),
      veena_note("modifier", 0.12, {veena(2, 0.2, 0.8)}, 7),
      veena_note("function", 0.22, {veena(16, 0.4)}, 8),
      veena_note("escape", 0.3, {with(veena(12, 0.45), 2.0, 0.05)}, 9),
      veena_note("arrow", 0.1, {veena(12, 0.08, 0.8)}, 10),
      veena_note("punctuation", 0.15, {veena(14, 0.25)}, 11),
      veena_note("mouse-click", 0.48, {veena(7, 0.06, 0.8)}, 12),
      veena_note("mouse-scroll", 0.48, {veena(21, 0.04, 0.7)}, 13),
  };
}

Recipes sitar_sounds() {
  return {
      sitar_note("alpha", 0.26, {sitar(7, 0.6)}, 1),
      sitar_note("numeric", 0.26, {sitar(9, 0.6)}, 2),
      sitar_note("numpad", 0.24, {sitar(11, 0.55)}, 3),
      sitar_note("enter", 0.45, {sitar(0, 1.0), sitar(24, 0.3, 0.25)}, 4),
      sitar_note("backspace", 0.35, {with(sitar(7, 0.6), 2.0, 0.1)}, 5),
      sitar_note("space", 0.42, {sitar(-5, 1.0)}, 6),
      sitar_note("modifier", 0.12, {sitar(2, 0.15, 0.8)}, 7),
      sitar_note("function", 0.24, {sitar(12, 0.5)}, 8),
      sitar_note("escape", 0.3, {with(sitar(4, 0.5), 2.0, 0.04)}, 9),
      sitar_note("arrow", 0.1, {sitar(12, 0.06, 0.8)}, 10),
      sitar_note("punctuation", 0.16, {sitar(14, 0.3)}, 11),
      sitar_note("mouse-click", 0.1, {sitar(24, 0.05, 0.7)}, 12),
      sitar_note("mouse-scroll", 0.07, {sitar(28, 0.03, 0.6)}, 13),
  };
}

}  // namespace soundgen
