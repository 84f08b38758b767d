// Om drones: a chanted "A-U-M" on a low fundamental, three chants to a loop.
// The voice is additive: exact harmonics of a slowly wandering fundamental,
// each weighted by the vocal tract's formants as the mouth moves from the open
// "A" through the rounded "U" to the closed, humming "M".
//
// Under the synthesized voices sings a sampled one: the bank's choir, held on
// the same fundamental, given the chant's loudness and a mouth that closes
// (its upper band fades through "U" to "M"). It brings the grain of real
// voices that additive synthesis lacks.
//
// The loop must join without a click, so everything that varies is periodic
// in the loop length: the fundamental makes a whole number of cycles (its
// wander is a sum of sinusoids with whole numbers of cycles, integrated
// analytically), the vowel and loudness contours repeat per chant, and the
// breath noise is filtered as a circular signal. The loop starts and ends in
// the quiet breath between two chants.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "instruments.hpp"
#include "sampled_drone.hpp"

namespace soundgen {

namespace {

constexpr int kChantsPerLoop = 3;
constexpr std::size_t kBlock = 64;  // control rate for formants and loudness

struct Formant {
  double freq, bandwidth, gain;
};
struct Vowel {
  Formant f[4];
};

constexpr Vowel kA{{{730, 90, 1.0}, {1090, 110, 0.5}, {2440, 170, 0.16}, {3400, 250, 0.07}}};
constexpr Vowel kU{{{400, 80, 1.0}, {800, 100, 0.32}, {2400, 170, 0.05}, {3300, 250, 0.025}}};
constexpr Vowel kM{{{260, 70, 1.0}, {1000, 250, 0.025}, {2200, 300, 0.015}, {3300, 300, 0.008}}};

struct Style {
  double fundamental;     // Hz, before rounding to whole cycles per loop
  double formant_scale;   // >1 is a smaller, brighter vocal tract
  double tilt;            // source roll-off exponent: larger is darker
  double top;             // highest harmonic frequency rendered
  double sub;             // level of the voice an octave below
  double overtone;        // level of the sung overtone (a narrow moving formant)
  double breath;          // level of the breath noise
  Preset choir;           // the sampled voice beneath
  double choir_db;        // its level against the synthesized voices
};

constexpr Preset kAhhChoir{0, 52}, kOhhVoices{0, 53};
constexpr Style kHeart{136.1, 1.0, 1.0, 5000, 0.0, 0.0, 0.02, kOhhVoices, -4.0};
constexpr Style kEarth{102.1, 0.9, 1.2, 4200, 0.45, 0.0, 0.015, kAhhChoir, -4.0};
constexpr Style kCrown{272.2, 1.12, 0.8, 7500, 0.0, 0.22, 0.03, kAhhChoir, -7.0};

double smoothstep(double a, double b, double x) {
  const double t = std::clamp((x - a) / (b - a), 0.0, 1.0);
  return t * t * (3 - 2 * t);
}

Vowel blend(const Vowel& a, const Vowel& b, double x) {
  Vowel v;
  for (int i = 0; i < 4; ++i)
    v.f[i] = {a.f[i].freq + (b.f[i].freq - a.f[i].freq) * x, a.f[i].bandwidth + (b.f[i].bandwidth - a.f[i].bandwidth) * x,
              a.f[i].gain + (b.f[i].gain - a.f[i].gain) * x};
  return v;
}

// Where the chant is, `u` in [0, 1) of one chant; `lead` shifts one voice's
// timing a little against the other's.
Vowel vowel_at(double u, double lead) {
  const double x = u + lead;
  // The mouth opens again in the quiet breath before the next chant, so the
  // sound never jumps from "M" to "A".
  const double closed = smoothstep(0.5, 0.6, x) * (1.0 - smoothstep(0.95, 1.0, x));
  return blend(blend(kA, kU, smoothstep(0.26, 0.38, x) * (1.0 - smoothstep(0.95, 1.0, x))), kM, closed);
}

// Silent breath around u = 0, a swell into "A", the hum a little softer and
// dying into the next breath. Flat at both ends, so the wrap is smooth.
double loudness_at(double u) {
  const double floor = 0.03;
  const double shape = smoothstep(0.0, 0.07, u) * (1.0 - 0.18 * smoothstep(0.5, 0.62, u)) *
                       (1.0 - smoothstep(0.8, 0.97, u));
  return floor + (1.0 - floor) * shape;
}

double tract_gain(const Vowel& v, double f, double scale) {
  double g = 0.004;
  for (const Formant& fm : v.f) {
    const double x = (f - fm.freq * scale) / (0.5 * fm.bandwidth * scale);
    g += fm.gain / (1.0 + x * x);
  }
  return g;
}

// A periodic wobble: sinusoids with whole numbers of cycles per loop.
struct Wobble {
  int cycles;
  double depth, phase;
};

struct Voice {
  std::int64_t cycles;  // fundamental cycles per loop
  double left, right;   // channel gains
  double lead;          // timing offset within the chant
  double level;
  bool overtone;
};

void add_voice(Stereo& out, int rate, const Style& style, const Voice& voice, std::uint64_t seed) {
  const std::size_t n = out.frames();
  const double seconds = static_cast<double>(n) / rate;
  const double f0 = static_cast<double>(voice.cycles) / seconds;
  const int harmonics = static_cast<int>(std::min(style.top, 0.45 * rate) / (f0 * 1.01));
  Rng rng(seed);
  const Wobble pitch_wobble[] = {{7, 0.0025, rng.range(0, kTwoPi)}, {23, 0.0012, rng.range(0, kTwoPi)},
                                 {61, 0.0005, rng.range(0, kTwoPi)}};
  const Wobble level_wobble[] = {{41, 0.025, rng.range(0, kTwoPi)}, {97, 0.015, rng.range(0, kTwoPi)},
                                 {173, 0.01, rng.range(0, kTwoPi)}};

  std::vector<double> source(harmonics + 1, 0.0), amp(harmonics + 1, 0.0), step(harmonics + 1, 0.0);
  for (int k = 1; k <= harmonics; ++k) source[k] = 1.0 / std::pow(k, style.tilt);
  auto targets = [&](std::size_t i, std::vector<double>& into) {
    const double u = static_cast<double>(i % n) / n;
    const double chant = std::fmod(u * kChantsPerLoop, 1.0);
    double level = voice.level * loudness_at(chant);
    for (const Wobble& w : level_wobble) level *= 1.0 + w.depth * std::sin(kTwoPi * w.cycles * u + w.phase);
    const Vowel v = vowel_at(chant, voice.lead);
    // The sung overtone drifts slowly between about 1.9 and 2.7 kHz.
    const double overtone_freq = 2300 + 400 * std::sin(kTwoPi * 5 * u);
    for (int k = 1; k <= harmonics; ++k) {
      const double f = k * f0;
      double g = tract_gain(v, f, style.formant_scale);
      if (voice.overtone) g += style.overtone * (1.0 - smoothstep(0.55, 0.75, chant)) / (1.0 + std::pow((f - overtone_freq) / 45.0, 2));
      into[k] = level * g * source[k];
    }
  };

  // The wander's phase: the analytic integral of the wobble, which returns to
  // zero every loop. It moves slowly, so it is computed per block and
  // interpolated in between.
  auto wander = [&](std::size_t i) {
    const double u = static_cast<double>(i) / n;
    double theta = 0.0;
    for (const Wobble& w : pitch_wobble)
      theta += kTwoPi * f0 * w.depth * seconds / (kTwoPi * w.cycles) *
               (std::sin(kTwoPi * w.cycles * u + w.phase) - std::sin(w.phase));
    return theta;
  };

  targets(0, amp);
  std::vector<double> next(harmonics + 1, 0.0);
  double wander_now = wander(0);
  for (std::size_t b = 0; b < n; b += kBlock) {
    targets(b + kBlock, next);
    const double wander_next = wander(b + kBlock);
    for (int k = 1; k <= harmonics; ++k) step[k] = (next[k] - amp[k]) / kBlock;
    for (std::size_t i = b; i < b + kBlock && i < n; ++i) {
      // Whole cycles per loop, computed exactly in integers, plus the wander.
      const auto whole = (voice.cycles * static_cast<std::int64_t>(i)) % static_cast<std::int64_t>(n);
      const double theta = kTwoPi * static_cast<double>(whole) / n +
                           wander_now + (wander_next - wander_now) * static_cast<double>(i - b) / kBlock;
      // sin(k*theta) for every k by the Chebyshev recurrence.
      const double c2 = 2.0 * std::cos(theta);
      double s_prev = 0.0, s = std::sin(theta), sum = 0.0;
      for (int k = 1; k <= harmonics; ++k) {
        sum += amp[k] * s;
        const double s_next = c2 * s - s_prev;
        s_prev = s;
        s = s_next;
        amp[k] += step[k];
      }
      out.left[i] += voice.left * sum;
      out.right[i] += voice.right * sum;
    }
    wander_now = wander_next;
    amp.swap(next);
  }
}

// Breath: noise through the mouth, following the chant's loudness. Filtering
// two laps and keeping the second makes the filtered noise itself periodic.
void add_breath(Mono& channel, int rate, double level, std::uint64_t seed) {
  const std::size_t n = channel.size();
  Rng rng(seed);
  Mono noise(n);
  for (double& s : noise) s = rng.bipolar();
  Biquad band = Biquad::bandpass(rate, 1600, 0.7), soft = Biquad::lowpass(rate, 4500, 0.7);
  for (int lap = 0; lap < 2; ++lap)
    for (std::size_t i = 0; i < n; ++i) {
      const double y = soft.process(band.process(noise[i]));
      if (lap == 1) {
        const double chant = std::fmod(static_cast<double>(i) / n * kChantsPerLoop, 1.0);
        channel[i] += level * loudness_at(chant) * (1.0 - 0.7 * smoothstep(0.5, 0.6, chant)) * y;
      }
    }
}

// How open the mouth is through one chant: wide on "A", rounded on "U",
// closed on "M", opening again in the breath before the next chant.
double openness(double x) {
  const double rounded = smoothstep(0.26, 0.38, x) * (1.0 - smoothstep(0.95, 1.0, x));
  const double closed = smoothstep(0.5, 0.6, x) * (1.0 - smoothstep(0.95, 1.0, x));
  return (1.0 - 0.55 * rounded) * (1.0 - 0.8 * closed);
}

double rms(const Stereo& s) {
  double e = 0;
  for (std::size_t i = 0; i < s.frames(); ++i) e += s.left[i] * s.left[i] + s.right[i] * s.right[i];
  return std::sqrt(e / (2.0 * std::max<std::size_t>(s.frames(), 1)));
}

// The sampled choir on `cycles` fundamental cycles per loop, `share_db`
// against what `out` already holds.
void add_choir(Stereo& out, int rate, const Style& style, std::int64_t cycles) {
  const std::size_t n = out.frames();
  const double f0 = static_cast<double>(cycles) * rate / n;
  Stereo choir = sampled_drone(style.choir, f0, n, rate);
  Stereo shaped{Mono(n, 0.0), Mono(n, 0.0)};
  for (int side = 0; side < 2; ++side) {
    const Mono& in = side == 0 ? choir.left : choir.right;
    Mono& to = side == 0 ? shaped.left : shaped.right;
    // The low band carries the hum; the mouth shapes what lies above. Two laps
    // of the filter, keeping the second, keep the loop periodic.
    Biquad low = Biquad::lowpass(rate, 600, 0.7071);
    for (int lap = 0; lap < 2; ++lap)
      for (std::size_t i = 0; i < n; ++i) {
        const double l = low.process(in[i]);
        if (lap == 0) continue;
        const double chant = std::fmod(static_cast<double>(i) / n * kChantsPerLoop, 1.0);
        to[i] = loudness_at(chant) * (l + openness(chant) * (in[i] - l));
      }
  }
  const double gain = std::pow(10.0, style.choir_db / 20.0) * rms(out) / std::max(rms(shaped), 1e-12);
  mix(out.left, shaped.left, gain);
  mix(out.right, shaped.right, gain);
}

}  // namespace

Stereo render_om(OmVoice which, std::size_t frames, int rate) {
  const Style& style = which == OmVoice::Heart ? kHeart : which == OmVoice::Earth ? kEarth : kCrown;
  const std::uint64_t seed = which == OmVoice::Heart ? 100 : which == OmVoice::Earth ? 200 : 300;
  Stereo out{Mono(frames, 0.0), Mono(frames, 0.0)};
  const double seconds = static_cast<double>(frames) / rate;
  const auto cycles = static_cast<std::int64_t>(std::llround(style.fundamental * seconds));
  // Two singers a hair apart (a few cycles per loop: a slow, gentle swirl).
  add_voice(out, rate, style, {cycles + 3, 0.62, 0.38, 0.0, 1.0, true}, seed + 1);
  add_voice(out, rate, style, {cycles - 2, 0.38, 0.62, 0.012, 0.8, false}, seed + 2);
  if (style.sub > 0) {
    Style low = style;
    low.top = 1200;
    add_voice(out, rate, low, {cycles / 2, 0.5, 0.5, 0.006, style.sub, false}, seed + 3);
  }
  add_choir(out, rate, style, cycles);
  add_breath(out.left, rate, style.breath, seed + 4);
  add_breath(out.right, rate, style.breath, seed + 5);
  return out;
}

}  // namespace soundgen
