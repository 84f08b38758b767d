#include "sustained.hpp"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

constexpr double kQuickShare = 0.4;
constexpr double kQuickTime = 0.0005;

double rise(double t, double attack) {
  return 1.0 - kQuickShare * std::exp(-t / kQuickTime) - (1.0 - kQuickShare) * std::exp(-t / attack);
}

}  // namespace

double breath_envelope(double t, double attack, double hold, double release) {
  if (t < 0) return 0.0;
  return t < hold ? rise(t, attack) : rise(hold, attack) * std::exp(-(t - hold) / release);
}

void add_sustained_note(Mono& out, int rate, const SustainedVoice& v, const Note& n) {
  const double dt = 1.0 / rate;
  const std::size_t first = frames_for(n.start, rate);
  if (first >= out.size()) return;
  const double glide = std::pow(2.0, n.scoop / 12.0);
  // The pitch track is shared by every harmonic: compute it once.
  Mono freq(out.size() - first);
  for (std::size_t i = 0; i < freq.size(); ++i) {
    const double t = i * dt;
    const double vibrato = v.vibrato_depth * std::clamp((t - v.vibrato_delay) / 0.1, 0.0, 1.0);
    freq[i] = n.freq * (1.0 + (glide - 1.0) * std::exp(-t / n.scoop_time)) *
              (vibrato > 0 ? 1.0 + vibrato * std::sin(kTwoPi * v.vibrato_rate * t) : 1.0);
  }
  for (int k = 1; k * n.freq * std::max(glide, 1.0) * (1.0 + v.vibrato_depth) < 0.45 * rate && k <= 40; ++k) {
    const double amp = n.gain * v.spectrum(k, k * n.freq);
    if (amp < 1e-4) continue;
    const double attack = v.attack * (1.0 + v.harmonic_lag * (k - 1));
    // All harmonics crest together just after the start: the reed's or the air
    // jet's first pulse lands as the quick part of the rise is up, so the note
    // speaks at once.
    double phase = crest_phase(k * n.freq * glide);
    for (std::size_t i = 0; i < freq.size(); ++i) {
      out[first + i] += amp * breath_envelope(i * dt, attack, n.hold, v.release) * std::sin(phase);
      phase += kTwoPi * k * freq[i] * dt;
    }
  }
}

}  // namespace soundgen
