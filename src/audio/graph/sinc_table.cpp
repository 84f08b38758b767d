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

// Row p, entry j: the kernel at p / kSincResolution - (kUnitCutoffFirstTap + j), which
// sinc_kernel reads straight from a table entry.
void build_unit_cutoff_rows() {
  for (int p = 0; p <= kSincResolution; ++p)
    for (int j = 0; j < kUnitCutoffTaps; ++j)
      g_unit_cutoff_rows[p * kUnitCutoffTaps + j] =
          sinc_kernel(static_cast<float>(p) / kSincResolution - float(kUnitCutoffFirstTap + j));
}

// Interpolation at Chebyshev nodes: the Chebyshev series through the values, then each
// Chebyshev polynomial written out in powers of t.
void build_phase_fit() {
  constexpr int n = kPhaseFitPoints;
  double powers[n][n] = {};  // powers[k][q]: the coefficient of t^q in T_k(t)
  powers[0][0] = 1;
  powers[1][1] = 1;
  for (int k = 2; k < n; ++k)
    for (int q = 0; q < n; ++q) powers[k][q] = (q > 0 ? 2 * powers[k - 1][q - 1] : 0) - powers[k - 2][q];
  for (int i = 0; i < n; ++i) g_phase_fit_nodes[i] = std::cos(std::numbers::pi * (i + 0.5) / n);
  for (int q = 0; q < n; ++q)
    for (int i = 0; i < n; ++i) {
      double sum = 0;
      for (int k = 0; k < n; ++k) {
        const double chebyshev_weight = (k == 0 ? 1.0 : 2.0) / n;
        sum += chebyshev_weight * std::cos(k * std::numbers::pi * (i + 0.5) / n) * powers[k][q];
      }
      g_phase_fit_matrix[q][i] = sum;
    }
}

}  // namespace

float g_sinc_table[kSincTableSize];
float g_unit_cutoff_rows[(kSincResolution + 1) * kUnitCutoffTaps];
double g_phase_fit_nodes[kPhaseFitPoints];
double g_phase_fit_matrix[kPhaseFitPoints][kPhaseFitPoints];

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
    build_unit_cutoff_rows();
    build_phase_fit();
  });
}

}  // namespace sonitap::audio
