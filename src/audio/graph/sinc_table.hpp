#pragma once

namespace sonitap::audio {

// Kaiser-windowed sinc for band-limited interpolation: `kSincZeros` zero crossings each
// side, sampled `kSincResolution` times per unit. Built once before any rendering.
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

}  // namespace sonitap::audio
