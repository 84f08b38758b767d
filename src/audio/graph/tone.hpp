#pragma once

#include "audio/audio_buffer.hpp"
#include "audio/graph/wavetable.hpp"

namespace sonitap::audio {

// The page's fallback click, rendered once by the engine's own nodes: an oscillator of
// `waveform` at `frequency` through a gain that starts at `peak` and falls exponentially to
// 0.001 over `seconds`, stopping there. Mono.
AudioBuffer render_tone(Waveform waveform, float frequency, float peak, double seconds, double sample_rate);

}  // namespace sonitap::audio
