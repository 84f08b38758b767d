#pragma once

namespace sonitap::audio {

// Kaiser-windowed sinc for band-limited interpolation: `kSincZeros` zero crossings each
// side, sampled `kSincResolution` times per unit. Built once before any rendering, with
// the tables below.
inline constexpr int kSincZeros = 8;
inline constexpr int kSincResolution = 512;

inline constexpr int kSincTableSize = kSincZeros * kSincResolution + 2;
extern float g_sinc_table[kSincTableSize];

void init_sinc_table();

// kernel(u) for |u| < kSincZeros, 0 beyond; linear interpolation between table entries.
inline float sinc_kernel(float u) {
  const float x = (u < 0 ? -u : u) * kSincResolution;
  const int j = static_cast<int>(x);
  if (j >= kSincTableSize - 1) return 0.0f;
  const float f = x - j;
  return g_sinc_table[j] + f * (g_sinc_table[j + 1] - g_sinc_table[j]);
}

// The weights at cut-off 1 for the playhead `p / kSincResolution` of a frame past a frame
// i, for p = 0 … kSincResolution: row p holds kUnitCutoffTaps weights, of frames
// i + kUnitCutoffFirstTap onwards. sinc_kernel is linear between table entries, and so is
// each weight between two rows: interpolating the rows gives sinc_kernel's weights.
inline constexpr int kUnitCutoffTaps = 2 * kSincZeros;
inline constexpr int kUnitCutoffFirstTap = 1 - kSincZeros;
extern float g_unit_cutoff_rows[(kSincResolution + 1) * kUnitCutoffTaps];

// A weight as a function of the playhead's fraction of a frame is fitted by a polynomial in
// t = 2 * fraction - 1 through its values at these points in t (Chebyshev nodes); the
// matrix takes those values to the coefficients of t^0 … t^kPhaseFitDegree.
inline constexpr int kPhaseFitDegree = 7;
inline constexpr int kPhaseFitPoints = kPhaseFitDegree + 1;
extern double g_phase_fit_nodes[kPhaseFitPoints];
extern double g_phase_fit_matrix[kPhaseFitPoints][kPhaseFitPoints];

}  // namespace sonitap::audio
