#include "audio/graph/sinc_reader.hpp"

#include <algorithm>
#include <cmath>

namespace sonitap::audio {

void SincReader::set_step(double step) {
  if (step == step_) return;
  step_ = step;
  cutoff_ = step > 1.0 ? static_cast<float>(std::max(1.0 / step, 1.0 / 16)) : 1.0f;
  if (cutoff_ == 1.0f) {
    first_tap_ = kUnitCutoffFirstTap;
    taps_ = kUnitCutoffTaps;
    return;
  }
  // Frames nearer the playhead than the kernel's reach weigh something.
  const int reach = static_cast<int>(std::ceil(kSincZeros / cutoff_));
  const int weighed = 2 * reach;
  if (weighed > kMaxFittedTaps) {
    taps_ = 0;
    return;
  }
  first_tap_ = 1 - reach;
  taps_ = (weighed + 3) / 4 * 4;
  fit(weighed);
}

// The outermost weights meet the kernel's end partway through a frame; the polynomial rounds
// that corner off by about 1e-5, where the kernel is below 1e-3.
void SincReader::fit(int weighed) {
  for (int j = 0; j < taps_; ++j) {
    double values[kPhaseFitPoints];
    for (int i = 0; i < kPhaseFitPoints; ++i) {
      const double fraction = (g_phase_fit_nodes[i] + 1) / 2;
      const double distance = fraction - (first_tap_ + j);
      values[i] = j < weighed ? sinc_kernel(static_cast<float>(distance * cutoff_)) : 0.0;
    }
    for (int q = 0; q < kPhaseFitPoints; ++q) {
      double coefficient = 0;
      for (int i = 0; i < kPhaseFitPoints; ++i) coefficient += g_phase_fit_matrix[q][i] * values[i];
      coefficients_[q][j / 4][j % 4] = static_cast<float>(coefficient);
    }
  }
}

}  // namespace sonitap::audio
