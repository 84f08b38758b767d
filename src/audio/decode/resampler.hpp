#pragma once

#include "audio/audio_buffer.hpp"

namespace sonitap::audio {

// Band-limited sample-rate conversion of a whole buffer (decode time, not real time).
// The result has round(length × to / from) frames.
AudioBuffer resample(const AudioBuffer& in, double to_rate);

}  // namespace sonitap::audio
