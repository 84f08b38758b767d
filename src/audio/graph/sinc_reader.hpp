#pragma once

#include <algorithm>
#include <cstring>

#include "audio/graph/sinc_table.hpp"

namespace sonitap::audio {

// Reads a buffer between its frames through windowed-sinc weights, for the step the
// playhead moves per output frame: the cut-off is lowered below the new Nyquist when the
// step raises pitch. At cut-off 1 the weights come from a start-up table. For a lowered
// cut-off each weight is a polynomial in the playhead's fraction of a frame, fitted when
// the step changes (a few hundred kernel readings, nothing allocated); below cut-off 1/2
// there are too many weights to fit and the caller reads the kernel tap by tap.
class SincReader {
 public:
  static constexpr int kMaxFittedTaps = 32;

  struct Frame {
    float left = 0, right = 0;
  };

  // Render thread; costs nothing when the step is unchanged.
  void set_step(double step);
  float cutoff() const { return cutoff_; }
  // False when the cut-off is too low for the fitted weights.
  bool available() const { return taps_ > 0; }
  // The frames read: taps() of them (a multiple of four; the last few may weigh nothing)
  // from first_tap() places after the frame the playhead is in.
  int first_tap() const { return first_tap_; }
  int taps() const { return taps_; }

  // The playhead `fraction` (0 to 1) of a frame past its frame, with `left` and `right`
  // (null for a mono buffer) pointing at the channels' first tap.
  Frame read(const float* left, const float* right, double fraction) const {
    return cutoff_ == 1.0f ? read_unit_cutoff(left, right, fraction) : read_fitted(left, right, fraction);
  }

 private:
  // Four floats in one vector register, so the arithmetic below is four taps at a time
  // whatever the compiler's own vectoriser makes of it.
  using Float4 = float __attribute__((vector_size(16)));

  static Float4 load(const float* p) {
    Float4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  struct WeighedSums {
    const float* left;
    const float* right;
    Float4 l{}, r{};
    void add(int tap, Float4 weights) {
      l += load(left + tap) * weights;
      if (right) r += load(right + tap) * weights;
    }
    static float sum(Float4 v) { return (v[0] + v[1]) + (v[2] + v[3]); }
    Frame total(float scale) const { return {sum(l) * scale, sum(r) * scale}; }
  };

  Frame read_unit_cutoff(const float* left, const float* right, double fraction) const {
    const double scaled = fraction * kSincResolution;
    const int row = std::min(static_cast<int>(scaled), kSincResolution - 1);
    const float along = static_cast<float>(scaled - row);
    const float* below = g_unit_cutoff_rows + row * kUnitCutoffTaps;
    const float* above = below + kUnitCutoffTaps;
    WeighedSums sums{left, right};
    for (int j = 0; j < kUnitCutoffTaps; j += 4) {
      const Float4 low = load(below + j);
      sums.add(j, low + along * (load(above + j) - low));
    }
    return sums.total(cutoff_);
  }

  // Estrin's scheme: a shorter chain of dependent steps than Horner's.
  Frame read_fitted(const float* left, const float* right, double fraction) const {
    static_assert(kPhaseFitDegree == 7);
    const float t = static_cast<float>(2 * fraction - 1);
    const float t2 = t * t, t4 = t2 * t2;
    WeighedSums sums{left, right};
    for (int j = 0; j < taps_; j += 4) {
      const auto a = [&](int q) { return coefficients_[q][j / 4]; };
      sums.add(j, ((a(0) + a(1) * t) + (a(2) + a(3) * t) * t2) +
                      ((a(4) + a(5) * t) + (a(6) + a(7) * t) * t2) * t4);
    }
    return sums.total(cutoff_);
  }

  void fit(int weighed);

  double step_ = 1;
  float cutoff_ = 1;
  int first_tap_ = kUnitCutoffFirstTap;
  int taps_ = kUnitCutoffTaps;
  Float4 coefficients_[kPhaseFitPoints][kMaxFittedTaps / 4];  // [q][j / 4][j % 4]: of t^q in weight j
};

}  // namespace sonitap::audio
