#pragma once

#include <cstddef>

namespace sonitap::audio {

// Safety limiter for the final output. The page's graph has none of its own, so many
// sounds at full volume can sum past full scale, which the sound server would clip hard.
// Below the threshold (-1 dBFS) samples pass bit-identical. Above it, one gain for both
// channels follows the peak at once (no look-ahead, so no added latency) and recovers
// smoothly; the held peak is mapped through a soft knee that approaches 1.0 without
// passing it. A steady signal under the threshold never sees the gain move.
class Limiter {
 public:
  static constexpr float kThreshold = 0.89125094f;  // -1 dBFS

  explicit Limiter(double sample_rate, double release_seconds = 0.1);

  // Limits interleaved stereo frames in place. Non-finite samples become silence.
  void process(float* interleaved, std::size_t frames);
  // The output level the knee gives a held peak of `level`: the identity up to the
  // threshold, then a curve with the same slope there that levels off below 1.0.
  static float knee(float level);
  // The gain applied to the last frame (1 when not limiting).
  float gain() const;

 private:
  float release_;        // per-frame decay of the held peak
  float envelope_ = 0;   // held peak while above the threshold, else 0
};

}  // namespace sonitap::audio
