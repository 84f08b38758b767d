#pragma once

namespace sonitap::audio {

// Kaiser-windowed sinc for band-limited interpolation: `kSincZeros` zero crossings each
// side, sampled `kSincResolution` times per unit. Built once before any rendering.
inline constexpr int kSincZeros = 8;
inline constexpr int kSincResolution = 512;

// kernel(u) for |u| < kSincZeros, 0 beyond; linear interpolation between table entries.
float sinc_kernel(float u);
void init_sinc_table();

}  // namespace sonitap::audio
