#include "likeness.hpp"

#include <fftw3.h>

#include <algorithm>
#include <cmath>

namespace soundcheck {

namespace {

constexpr double kOnsetDb = -12.0;
// The spectrum is compared over the note's opening, where an instrument is
// recognised; its decay is compared separately.
constexpr double kSpectrumSeconds = 0.06;
constexpr double kPi = 3.14159265358979323846;


// Mean power spectrum of Hann-windowed frames over `frames` samples from `start`.
std::vector<double> power_spectrum(const std::vector<float>& x, std::size_t start, std::size_t frames, int size) {
  std::vector<double> in(size), sum(size / 2 + 1, 0.0);
  fftw_complex* out = fftw_alloc_complex(size / 2 + 1);
  fftw_plan plan = fftw_plan_dft_r2c_1d(size, in.data(), out, FFTW_ESTIMATE);
  const std::size_t hop = size / 4, end = std::min(x.size(), start + frames);
  for (std::size_t at = start; at == start || at + size <= end; at += hop) {
    for (int i = 0; i < size; ++i) {
      const double w = 0.5 - 0.5 * std::cos(2 * kPi * i / size);
      in[i] = at + i < x.size() ? w * x[at + i] : 0.0;
    }
    fftw_execute(plan);
    for (int k = 0; k <= size / 2; ++k) sum[k] += out[k][0] * out[k][0] + out[k][1] * out[k][1];
  }
  fftw_destroy_plan(plan);
  fftw_free(out);
  return sum;
}

std::vector<double> band_levels(const std::vector<double>& spectrum, int rate, int size, double from_hz) {
  std::vector<double> bands;
  double total = 0;
  for (std::size_t k = 0; k < spectrum.size(); ++k)
    if (static_cast<double>(k) * rate / size >= from_hz * std::pow(2.0, -1.0 / 6.0)) total += spectrum[k];
  for (double centre = 100.0; centre <= 10100.0; centre *= std::pow(2.0, 1.0 / 3.0)) {
    if (centre < from_hz) continue;
    const double lo = centre * std::pow(2.0, -1.0 / 6.0), hi = centre * std::pow(2.0, 1.0 / 6.0);
    double p = 1e-20;
    for (std::size_t k = 0; k < spectrum.size(); ++k) {
      const double f = static_cast<double>(k) * rate / size;
      if (f >= lo && f < hi) p += spectrum[k];
    }
    bands.push_back(10.0 * std::log10(p / total));
  }
  return bands;
}

double level_db(const std::vector<float>& x, std::size_t at, std::size_t window) {
  double e = 1e-20;
  for (std::size_t i = at; i < at + window && i < x.size(); ++i) e += double(x[i]) * x[i];
  return 10.0 * std::log10(e / window);
}

}  // namespace

std::size_t onset_frame(const std::vector<double>& left, const std::vector<double>& right, int rate) {
  double top = 0;
  for (std::size_t i = 0; i < left.size(); ++i) top = std::max({top, std::abs(left[i]), std::abs(right[i])});
  const double threshold = top * std::pow(10.0, kOnsetDb / 20.0);
  std::size_t i = 0;
  while (i < left.size() && std::max(std::abs(left[i]), std::abs(right[i])) < threshold) ++i;
  // The generator keeps 0.45 ms before that point.
  return i - std::min(i, static_cast<std::size_t>(0.00045 * rate + 0.5));
}

Likeness compare_to_reference(const std::vector<float>& file, const std::vector<float>& reference,
                              std::size_t reference_onset, int rate, const Shaping& shaping) {
  const double seconds = shaping.seconds;
  const int size = 2048;
  // The file was cut to start at its note's onset; the reference still has
  // the bank's lead-in.
  const std::size_t a = 0, b = reference_onset;
  const std::size_t span = static_cast<std::size_t>(std::min(seconds, kSpectrumSeconds) * rate);
  const std::vector<double> fa = band_levels(power_spectrum(file, a, span, size), rate, size, shaping.from_hz);
  const std::vector<double> fb = band_levels(power_spectrum(reference, b, span, size), rate, size, shaping.from_hz);
  const double loudest = *std::max_element(fb.begin(), fb.end());
  double sum = 0;
  int count = 0;
  for (std::size_t i = 0; i < fa.size(); ++i)
    if (fb[i] > loudest - 40.0) {
      sum += (fa[i] - fb[i]) * (fa[i] - fb[i]);
      ++count;
    }
  // Decay: 10 ms windows, early (just after the attack) against late (before
  // the file's closing fade, which takes at most its last 15 %). The late
  // window moves earlier while the expected fall would exceed 40 dB, so the
  // file's level there stands well above its noise floor.
  const std::size_t window = rate / 100, early = rate / 100;
  const double per_second = shaping.damp > 0 ? 20.0 * std::log10(std::exp(1.0)) / shaping.damp : 0.0;
  const double reference_early = level_db(reference, b + early, window);
  double at = std::max(0.03, 0.7 * seconds);
  auto expected_fall = [&](double t) {
    const std::size_t late = static_cast<std::size_t>(t * rate) - window;
    return reference_early - level_db(reference, b + late, window) + per_second * (late - early) / rate;
  };
  while (at > 0.03 && expected_fall(at) > 40.0) at -= 0.005;
  const std::size_t late = static_cast<std::size_t>(at * rate) - window;
  Likeness out;
  out.spectrum_db = count ? std::sqrt(sum / count) : 0.0;
  out.file_decay_db = level_db(file, a + early, window) - level_db(file, a + late, window);
  out.reference_decay_db = reference_early - level_db(reference, b + late, window);
  out.damping_db = per_second * (late - early) / rate;
  out.decay_at = at;
  return out;
}

}  // namespace soundcheck
