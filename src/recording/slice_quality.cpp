#include "recording/slice_quality.hpp"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "recording/take_slicer.hpp"

namespace sonitap::recording {
namespace {

constexpr std::size_t kFrame = 256, kHop = 64;

// Magnitude spectrum of the Hann-windowed frame of `x` starting at `at` (zeros outside).
std::vector<double> spectrum(std::span<const float> x, std::ptrdiff_t at) {
  std::vector<double> bins(kFrame / 2 + 1);
  for (std::size_t k = 0; k < bins.size(); ++k) {
    std::complex<double> sum;
    for (std::size_t n = 0; n < kFrame; ++n) {
      const std::ptrdiff_t i = at + static_cast<std::ptrdiff_t>(n);
      if (i < 0 || i >= static_cast<std::ptrdiff_t>(x.size())) continue;
      const double w = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * static_cast<double>(n) / kFrame);
      sum += w * x[static_cast<std::size_t>(i)] *
             std::polar(1.0, -2 * std::numbers::pi * static_cast<double>(k * n) / kFrame);
    }
    bins[k] = std::abs(sum);
  }
  return bins;
}

// The positive spectral change from the frame at `at - kHop` to the frame at `at`.
double flux(std::span<const float> x, std::ptrdiff_t at) {
  const auto before = spectrum(x, at - static_cast<std::ptrdiff_t>(kHop)), now = spectrum(x, at);
  double sum = 0;
  for (std::size_t k = 0; k < now.size(); ++k) sum += std::max(0.0, now[k] - before[k]);
  return sum;
}

}  // namespace

SliceQuality measure_slice(std::span<const float> slice, std::size_t onset, double rate) {
  SliceQuality q;
  q.clipped = static_cast<std::size_t>(std::count_if(slice.begin(), slice.end(), [](float v) { return std::fabs(v) >= 1.0f; }));
  if (onset < slice.size()) q.loudness_db = slice_loudness_db(slice.subspan(onset), rate);
  // The onset's flux: the largest change around it. The end's: the largest change in the
  // frames that reach past the last sample into the silence after it.
  double onset_flux = 0, end_flux = 0;
  const auto start = static_cast<std::ptrdiff_t>(onset) - static_cast<std::ptrdiff_t>(kFrame);
  for (std::ptrdiff_t at = start; at <= static_cast<std::ptrdiff_t>(onset + kHop); at += kHop / 4)
    onset_flux = std::max(onset_flux, flux(slice, at));
  const auto last = static_cast<std::ptrdiff_t>(slice.size());
  for (std::ptrdiff_t at = last - static_cast<std::ptrdiff_t>(kFrame); at <= last; at += kHop / 4)
    end_flux = std::max(end_flux, flux(slice, at));
  q.end_flux_db = 20 * std::log10(std::max(end_flux, 1e-12) / std::max(onset_flux, 1e-12));
  return q;
}

double loudness_spread_db(std::span<const double> loudness) {
  if (loudness.empty()) return 0;
  const auto [low, high] = std::minmax_element(loudness.begin(), loudness.end());
  return *high - *low;
}

Alignment best_alignment(std::span<const float> haystack, std::span<const float> needle, std::size_t from,
                         std::size_t to) {
  Alignment best;
  double needle_energy = 0;
  for (float v : needle) needle_energy += static_cast<double>(v) * v;
  for (std::size_t at = from; at <= to && at + needle.size() <= haystack.size(); ++at) {
    double dot = 0, energy = 0;
    for (std::size_t i = 0; i < needle.size(); ++i) {
      dot += static_cast<double>(haystack[at + i]) * needle[i];
      energy += static_cast<double>(haystack[at + i]) * haystack[at + i];
    }
    const double c = energy > 0 && needle_energy > 0 ? dot / std::sqrt(energy * needle_energy) : 0;
    if (c > best.correlation) best = {at, c};
  }
  return best;
}

}  // namespace sonitap::recording
