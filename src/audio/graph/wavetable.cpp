#include "audio/graph/wavetable.hpp"

#include <fftw3.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <mutex>
#include <numbers>
#include <vector>

namespace sonitap::audio {
namespace {

// Harmonic budgets in steps of about 1.5: a tone never loses more than a third of the
// harmonics it could carry.
constexpr std::array<int, 20> kBudgets = {1, 2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024};
std::vector<float> g_tables[4][kBudgets.size()];

double coefficient(Waveform type, int k) {
  const double pi = std::numbers::pi;
  switch (type) {
    case Waveform::Sine: return k == 1 ? 1.0 : 0.0;
    case Waveform::Square: return (2.0 / (k * pi)) * (1 - ((k & 1) ? -1 : 1));
    case Waveform::Sawtooth: return ((k & 1) ? 2.0 : -2.0) / (k * pi);
    case Waveform::Triangle: return 8.0 * std::sin(k * pi / 2) / ((pi * k) * (pi * k));
  }
  return 0;
}

}  // namespace

void init_wavetables() {
  static std::once_flag once;
  std::call_once(once, [] {
    constexpr int n = kWavetableSize;
    auto* spectrum = fftwf_alloc_complex(n / 2 + 1);
    auto* samples = fftwf_alloc_real(n);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(n, spectrum, samples, FFTW_ESTIMATE);
    for (int t = 0; t < 4; ++t) {
      const auto type = static_cast<Waveform>(t);
      float scale = 1.0f;
      for (int b = static_cast<int>(kBudgets.size()) - 1; b >= 0; --b) {
        for (int k = 0; k <= n / 2; ++k) {
          spectrum[k][0] = 0;
          spectrum[k][1] = (k >= 1 && k <= kBudgets[b]) ? static_cast<float>(-coefficient(type, k) / 2) : 0.0f;
        }
        fftwf_execute(plan);
        if (b == static_cast<int>(kBudgets.size()) - 1) {
          float peak = 0;
          for (int i = 0; i < n; ++i) peak = std::max(peak, std::fabs(samples[i]));
          scale = peak > 0 ? 1.0f / peak : 1.0f;
        }
        // One guard sample past the end lets the reader interpolate without wrapping.
        g_tables[t][b].assign(n + 1, 0.0f);
        for (int i = 0; i < n; ++i) g_tables[t][b][i] = samples[i] * scale;
        g_tables[t][b][n] = g_tables[t][b][0];
      }
    }
    fftwf_destroy_plan(plan);
    fftwf_free(spectrum);
    fftwf_free(samples);
  });
}

const float* wavetable_for(Waveform type, double frequency, double sample_rate) {
  const double f = std::fabs(frequency);
  const double budget = f > 0 ? (sample_rate / 2) / f : 1e9;
  std::size_t b = 0;
  while (b + 1 < kBudgets.size() && kBudgets[b + 1] <= budget) ++b;
  return g_tables[static_cast<int>(type)][b].data();
}

}  // namespace sonitap::audio
