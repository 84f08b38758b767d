// Small synthesis toolkit shared by the instrument renderers: a seeded random
// source, filters, envelopes and sums of sinusoidal partials. Everything works on
// double-precision mono buffers; mastering turns them into stereo files later.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace soundgen {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

using Mono = std::vector<double>;

struct Stereo {
  Mono left;
  Mono right;
  std::size_t frames() const { return left.size(); }
};

// splitmix64: tiny, fast and identical on every platform, unlike the
// distributions of <random>, whose output is implementation-defined.
class Rng {
 public:
  explicit Rng(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double uniform();  // [0, 1)
  double bipolar();  // [-1, 1)
  double range(double lo, double hi) { return lo + (hi - lo) * uniform(); }

 private:
  std::uint64_t state_;
};

// Equal-tempered pitch: `semitones` above `base` Hz.
double pitch(double base, double semitones);

inline std::size_t frames_for(double seconds, int rate) {
  return static_cast<std::size_t>(seconds * rate + 0.5);
}

inline Mono silence(double seconds, int rate) { return Mono(frames_for(seconds, rate), 0.0); }

// Direct form I biquad with the usual audio-cookbook designs.
class Biquad {
 public:
  static Biquad lowpass(double rate, double freq, double q = 0.7071);
  static Biquad highpass(double rate, double freq, double q = 0.7071);
  static Biquad bandpass(double rate, double freq, double q);  // 0 dB peak
  static Biquad peaking(double rate, double freq, double q, double gain_db);
  static Biquad highshelf(double rate, double freq, double q, double gain_db);

  double process(double x);
  void run(Mono& buffer);

 private:
  static Biquad normalized(double b0, double b1, double b2, double a0, double a1, double a2);
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

// Two-pole resonator that rings at `freq` with a -60 dB time of `t60` seconds.
class Resonator {
 public:
  Resonator(double rate, double freq, double t60);
  double process(double x);

 private:
  double c1_, c2_, gain_;
  double y1_ = 0, y2_ = 0;
};

// A sinusoidal partial. Its frequency glides exponentially from `freq * glide`
// to `freq` with time constant `glide_time`; its amplitude rises with time
// constant `attack` (0 = at once) and decays exponentially with `decay`.
struct Partial {
  double freq;
  double amp;
  double decay;
  double attack = 0.0;
  double glide = 1.0;
  double glide_time = 0.03;
  double phase = 0.0;  // starting phase, radians
  double delay = 0.0;  // seconds before the partial starts
};

// Starting phase that puts a partial's crest at `at` seconds. Partials that
// all crest together just after the start make a strike that sounds at once,
// without a click at the very first sample.
double crest_phase(double freq, double at = 0.0006);

// Adds the partials into `out`, skipping any that would reach past 0.45 of the
// sample rate (no aliasing).
void add_partials(Mono& out, int rate, const std::vector<Partial>& partials);

// Adds a sine whose instantaneous frequency and amplitude follow the given
// functions of time (seconds), starting at `start` seconds.
void add_swept_sine(Mono& out, int rate, double start, double length,
                    const std::function<double(double)>& freq,
                    const std::function<double(double)>& amp, double phase = 0.0);

// Rise 1 - exp(-t/attack) (instant when attack is 0) times exp(-t/decay).
double env_ad(double t, double attack, double decay);

void mix(Mono& into, const Mono& from, double gain = 1.0, std::size_t offset = 0);
void scale(Mono& buffer, double gain);
Mono delayed(const Mono& buffer, std::size_t offset);

// Stereo image from a mono voice: a decorrelated copy (a chain of all-pass
// filters) is added to one side and subtracted from the other, so the mono sum
// is untouched and the width stays subtle.
Stereo widen(const Mono& mono, int rate, double width, std::uint64_t seed);

// Filtered noise burst: white noise through `filter`, shaped by `amp`, added into `out`.
void add_filtered_noise(Mono& out, int rate, Rng& rng, double start, double length, Biquad filter,
                        const std::function<double(double)>& amp);

}  // namespace soundgen
