#include "sampled_drone.hpp"

#include <cmath>

namespace soundgen {

namespace {

constexpr double kSettle = 1.5;     // seconds skipped: the voice's attack and swell
constexpr double kCrossfade = 2.0;  // seconds over which the end turns into the start

}  // namespace

Stereo sampled_drone(Preset preset, double freq, std::size_t frames, int rate) {
  // The nearest key, bent the rest of the way.
  const double exact = 69.0 + 12.0 * std::log2(freq / 440.0);
  const int key = static_cast<int>(std::lround(exact));
  const std::size_t settle = frames_for(kSettle, rate), fade = frames_for(kCrossfade, rate);
  const double seconds = static_cast<double>(settle + frames + fade) / rate;
  Performance p{preset, key, 90, seconds + 1.0, seconds};
  p.bend = 100.0 * (exact - key);
  const Stereo raw = play_sampled(p, rate);

  Stereo out{Mono(frames), Mono(frames)};
  for (std::size_t i = 0; i < frames; ++i) {
    out.left[i] = raw.left[settle + i];
    out.right[i] = raw.right[settle + i];
  }
  // The sound just past the loop's end fades out over the loop's first frames
  // while the start fades in (equal power: the two are not in phase).
  for (std::size_t i = 0; i < fade && i < frames; ++i) {
    const double x = 0.5 * kPi * static_cast<double>(i) / fade;
    out.left[i] = std::sin(x) * out.left[i] + std::cos(x) * raw.left[settle + frames + i];
    out.right[i] = std::sin(x) * out.right[i] + std::cos(x) * raw.right[settle + frames + i];
  }
  return out;
}

}  // namespace soundgen
