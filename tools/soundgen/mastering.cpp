#include "mastering.hpp"

#include <algorithm>
#include <cmath>

namespace soundgen {

namespace {

void for_each_channel(Stereo& sound, void (*fn)(Mono&)) {
  fn(sound.left);
  fn(sound.right);
}

double raised_cosine(double x) { return 0.5 - 0.5 * std::cos(kPi * std::clamp(x, 0.0, 1.0)); }

}  // namespace

void fit_length(Stereo& sound, std::size_t frames) {
  sound.left.resize(frames, 0.0);
  sound.right.resize(frames, 0.0);
}

void apply_fades(Stereo& sound, int rate) {
  const std::size_t n = sound.frames();
  if (n < 4) return;
  const double length = static_cast<double>(n) / rate;
  const std::size_t in = std::max<std::size_t>(2, frames_for(0.0004, rate));
  const std::size_t out = std::min(n / 2, frames_for(std::clamp(0.15 * length, 0.004, 0.05), rate));
  for (std::size_t i = 0; i < in && i < n; ++i) {
    const double g = raised_cosine(static_cast<double>(i) / in);
    sound.left[i] *= g;
    sound.right[i] *= g;
  }
  for (std::size_t k = 0; k < out; ++k) {
    const std::size_t i = n - 1 - k;
    const double g = raised_cosine(static_cast<double>(k) / out);
    sound.left[i] *= g;
    sound.right[i] *= g;
  }
}

void remove_dc(Stereo& sound) {
  for_each_channel(sound, [](Mono& x) {
    const std::size_t n = x.size();
    if (n < 3) return;
    double sum = 0, window_sum = 0;
    Mono window(n);
    for (std::size_t i = 0; i < n; ++i) {
      const double s = std::sin(kPi * static_cast<double>(i) / (n - 1));
      window[i] = s * s;
      window_sum += window[i];
      sum += x[i];
    }
    const double c = sum / window_sum;
    for (std::size_t i = 0; i < n; ++i) x[i] -= c * window[i];
  });
}

void apply_gain(Stereo& sound, double gain) {
  scale(sound.left, gain);
  scale(sound.right, gain);
}

double peak(const Stereo& sound) {
  double p = 0;
  for (std::size_t i = 0; i < sound.frames(); ++i)
    p = std::max({p, std::abs(sound.left[i]), std::abs(sound.right[i])});
  return p;
}

double mean_square(const Stereo& sound) {
  double sum = 0;
  for (std::size_t i = 0; i < sound.frames(); ++i)
    sum += sound.left[i] * sound.left[i] + sound.right[i] * sound.right[i];
  return sound.frames() ? sum / (2.0 * sound.frames()) : 0.0;
}

Mono k_weighted_power(const Stereo& sound, int rate) {
  Mono power(sound.frames(), 0.0);
  for (const Mono* channel : {&sound.left, &sound.right}) {
    Biquad shelf = Biquad::highshelf(rate, 1681.97, 0.7071, 4.0);
    Biquad rumble = Biquad::highpass(rate, 38.13, 0.5);
    for (std::size_t i = 0; i < channel->size(); ++i) {
      const double y = rumble.process(shelf.process((*channel)[i]));
      power[i] += 0.5 * y * y;
    }
  }
  return power;
}

double short_term_loudness(const Stereo& sound, int rate) {
  const Mono power = k_weighted_power(sound, rate);
  const std::size_t window = std::min(power.size(), frames_for(0.05, rate));
  if (window == 0) return 0.0;
  double running = 0, best = 0;
  for (std::size_t i = 0; i < power.size(); ++i) {
    running += power[i];
    if (i >= window) running -= power[i - window];
    if (i + 1 >= window) best = std::max(best, running / window);
  }
  return best;
}

double db_to_gain(double db) { return std::pow(10.0, db / 20.0); }

double gain_to_db(double gain) { return 20.0 * std::log10(std::max(gain, 1e-12)); }

}  // namespace soundgen
