#include "dsp.hpp"

#include <algorithm>
#include <cmath>

namespace soundgen {

std::uint64_t Rng::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

double Rng::uniform() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::bipolar() { return 2.0 * uniform() - 1.0; }

double pitch(double base, double semitones) { return base * std::pow(2.0, semitones / 12.0); }

Biquad Biquad::normalized(double b0, double b1, double b2, double a0, double a1, double a2) {
  Biquad f;
  f.b0_ = b0 / a0;
  f.b1_ = b1 / a0;
  f.b2_ = b2 / a0;
  f.a1_ = a1 / a0;
  f.a2_ = a2 / a0;
  return f;
}

Biquad Biquad::lowpass(double rate, double freq, double q) {
  const double w = kTwoPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  return normalized((1 - c) / 2, 1 - c, (1 - c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::highpass(double rate, double freq, double q) {
  const double w = kTwoPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  return normalized((1 + c) / 2, -(1 + c), (1 + c) / 2, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::bandpass(double rate, double freq, double q) {
  const double w = kTwoPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  return normalized(alpha, 0, -alpha, 1 + alpha, -2 * c, 1 - alpha);
}

Biquad Biquad::peaking(double rate, double freq, double q, double gain_db) {
  const double a = std::pow(10.0, gain_db / 40.0);
  const double w = kTwoPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  return normalized(1 + alpha * a, -2 * c, 1 - alpha * a, 1 + alpha / a, -2 * c, 1 - alpha / a);
}

Biquad Biquad::highshelf(double rate, double freq, double q, double gain_db) {
  const double a = std::pow(10.0, gain_db / 40.0);
  const double w = kTwoPi * freq / rate, c = std::cos(w), alpha = std::sin(w) / (2 * q);
  const double root = 2 * std::sqrt(a) * alpha;
  return normalized(a * ((a + 1) + (a - 1) * c + root), -2 * a * ((a - 1) + (a + 1) * c),
                    a * ((a + 1) + (a - 1) * c - root), (a + 1) - (a - 1) * c + root,
                    2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - root);
}

double Biquad::process(double x) {
  const double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  x2_ = x1_;
  x1_ = x;
  y2_ = y1_;
  y1_ = y;
  return y;
}

void Biquad::run(Mono& buffer) {
  for (double& s : buffer) s = process(s);
}

Resonator::Resonator(double rate, double freq, double t60) {
  const double r = std::pow(0.001, 1.0 / (t60 * rate));
  c1_ = 2 * r * std::cos(kTwoPi * freq / rate);
  c2_ = -r * r;
  gain_ = 1 - r;  // keeps the ringing level roughly independent of t60
}

double Resonator::process(double x) {
  const double y = gain_ * x + c1_ * y1_ + c2_ * y2_;
  y2_ = y1_;
  y1_ = y;
  return y;
}

double crest_phase(double freq, double at) { return kPi / 2 - kTwoPi * freq * at; }

void add_partials(Mono& out, int rate, const std::vector<Partial>& partials) {
  const double dt = 1.0 / rate;
  for (const Partial& p : partials) {
    if (std::max(p.freq, p.freq * p.glide) >= 0.45 * rate) continue;
    const std::size_t first = frames_for(p.delay, rate);
    double phase = p.phase;
    for (std::size_t i = first; i < out.size(); ++i) {
      const double t = (i - first) * dt;
      const double amp = p.amp * env_ad(t, p.attack, p.decay);
      if (t > 0.05 && amp < 1e-7) break;
      out[i] += amp * std::sin(phase);
      const double f = p.freq * (1.0 + (p.glide - 1.0) * std::exp(-t / p.glide_time));
      phase += kTwoPi * f * dt;
    }
  }
}

void add_swept_sine(Mono& out, int rate, double start, double length,
                    const std::function<double(double)>& freq,
                    const std::function<double(double)>& amp, double phase) {
  const double dt = 1.0 / rate;
  const std::size_t first = frames_for(start, rate);
  const std::size_t count = frames_for(length, rate);
  for (std::size_t n = 0; n < count && first + n < out.size(); ++n) {
    const double t = n * dt;
    const double f = freq(t);
    if (f < 0.45 * rate) out[first + n] += amp(t) * std::sin(phase);
    phase += kTwoPi * f * dt;
  }
}

double env_ad(double t, double attack, double decay) {
  if (t < 0) return 0.0;
  const double rise = attack > 0 ? 1.0 - std::exp(-t / attack) : 1.0;
  return rise * std::exp(-t / decay);
}

void mix(Mono& into, const Mono& from, double gain, std::size_t offset) {
  for (std::size_t i = 0; i < from.size() && offset + i < into.size(); ++i)
    into[offset + i] += gain * from[i];
}

void scale(Mono& buffer, double gain) {
  for (double& s : buffer) s *= gain;
}

Mono delayed(const Mono& buffer, std::size_t offset) {
  Mono out(buffer.size(), 0.0);
  for (std::size_t i = offset; i < buffer.size(); ++i) out[i] = buffer[i - offset];
  return out;
}

namespace {

// Schroeder all-pass with a delay of `length` samples.
class AllPass {
 public:
  AllPass(std::size_t length, double gain) : line_(length, 0.0), gain_(gain) {}
  double process(double x) {
    const double held = line_[pos_];
    const double v = x + gain_ * held;
    line_[pos_] = v;
    pos_ = (pos_ + 1) % line_.size();
    return held - gain_ * v;
  }

 private:
  Mono line_;
  double gain_;
  std::size_t pos_ = 0;
};

}  // namespace

Stereo widen(const Mono& mono, int rate, double width, std::uint64_t seed) {
  Rng rng(seed);
  std::vector<AllPass> chain;
  for (int k = 0; k < 4; ++k) {
    const double ms = rng.range(1.3, 4.7);
    chain.emplace_back(std::max<std::size_t>(1, frames_for(ms / 1000.0, rate)), 0.5);
  }
  Stereo out{mono, mono};
  for (std::size_t i = 0; i < mono.size(); ++i) {
    double side = mono[i];
    for (AllPass& ap : chain) side = ap.process(side);
    out.left[i] += width * side;
    out.right[i] -= width * side;
  }
  return out;
}

void add_filtered_noise(Mono& out, int rate, Rng& rng, double start, double length, Biquad filter,
                        const std::function<double(double)>& amp) {
  const std::size_t first = frames_for(start, rate);
  const std::size_t count = frames_for(length, rate);
  for (std::size_t n = 0; n < count && first + n < out.size(); ++n)
    out[first + n] += amp(static_cast<double>(n) / rate) * filter.process(rng.bipolar());
}

}  // namespace soundgen
