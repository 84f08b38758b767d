#include "audio/graph/sinc_table.hpp"

#include <cmath>
#include <mutex>
#include <numbers>

namespace sonitap::audio {
namespace {

constexpr int kSize = kSincTableSize;

double bessel_i0(double x) {
  double sum = 1, term = 1;
  for (int k = 1; k < 40; ++k) {
    term *= (x / (2 * k)) * (x / (2 * k));
    sum += term;
  }
  return sum;
}

}  // namespace

float g_sinc_table[kSincTableSize];

void init_sinc_table() {
  static std::once_flag once;
  std::call_once(once, [] {
    constexpr double kBeta = 7.0;
    const double norm = bessel_i0(kBeta);
    for (int j = 0; j < kSize; ++j) {
      const double u = double(j) / kSincResolution;
      if (u >= kSincZeros) {
        g_sinc_table[j] = 0;
        continue;
      }
      const double pu = std::numbers::pi * u;
      const double sinc = j == 0 ? 1.0 : std::sin(pu) / pu;
      const double r = u / kSincZeros;
      g_sinc_table[j] = static_cast<float>(sinc * bessel_i0(kBeta * std::sqrt(1 - r * r)) / norm);
    }
  });
}

}  // namespace sonitap::audio
