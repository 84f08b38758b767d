#pragma once

#include <cstdint>

namespace sonitap::audio {

enum class Waveform : std::uint8_t { Sine, Square, Sawtooth, Triangle };

inline constexpr int kWavetableSize = 4096;

// Band-limited single-cycle tables for the built-in waveforms (Fourier series of the Web
// Audio definitions, peak-normalised to 1), one per harmonic budget so that no harmonic of
// the chosen table reaches past Nyquist.
void init_wavetables();
// The table to use for `frequency` at `sample_rate`.
const float* wavetable_for(Waveform type, double frequency, double sample_rate);

}  // namespace sonitap::audio
