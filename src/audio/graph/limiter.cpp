#include "audio/graph/limiter.hpp"

#include <algorithm>
#include <cmath>

namespace sonitap::audio {

Limiter::Limiter(double sample_rate, double release_seconds)
    : release_(static_cast<float>(std::exp(-1.0 / (release_seconds * sample_rate)))) {}

float Limiter::knee(float level) {
  if (level <= kThreshold) return level;
  constexpr float room = 1.0f - kThreshold;
  return kThreshold + room * std::tanh((level - kThreshold) / room);
}

float Limiter::gain() const { return envelope_ > 0 ? knee(envelope_) / envelope_ : 1.0f; }

void Limiter::process(float* x, std::size_t frames) {
  const std::size_t n = 2 * frames;
  if (envelope_ == 0) {
    // The common case: nothing near full scale and no gain to recover. The negated test
    // also catches NaN.
    bool over = false;
    for (std::size_t i = 0; i < n; ++i) over |= !(std::fabs(x[i]) <= kThreshold);
    if (!over) return;
  }
  for (std::size_t f = 0; f < frames; ++f) {
    float& l = x[2 * f];
    float& r = x[2 * f + 1];
    if (!std::isfinite(l)) l = 0;
    if (!std::isfinite(r)) r = 0;
    const float peak = std::max(std::fabs(l), std::fabs(r));
    const float held = std::max(peak, envelope_ * release_);
    if (held <= kThreshold) {
      // Below the knee the gain is exactly 1, whatever the decayed peak was.
      envelope_ = 0;
      continue;
    }
    envelope_ = held;
    const float g = knee(held) / held;
    // |sample| <= held, so the product stays within the knee; the clamp only guards the
    // last bit of rounding.
    l = std::clamp(l * g, -1.0f, 1.0f);
    r = std::clamp(r * g, -1.0f, 1.0f);
  }
}

}  // namespace sonitap::audio
