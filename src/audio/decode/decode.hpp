#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "audio/audio_buffer.hpp"
#include "audio/decode/sndfile_decoder.hpp"

namespace sonitap::audio {

// Decodes WAV, FLAC, Ogg (Vorbis, Opus) or MPEG audio, told apart by content rather than by
// name, into a buffer at `target_rate`. Error text when no format fits, the data is damaged
// or it lasts longer than `max_seconds` (checked before the buffer is resampled).
std::variant<AudioBuffer, std::string> decode_audio(std::span<const std::uint8_t> bytes, double target_rate,
                                                    double max_seconds = kMaxDecodedSeconds);

}  // namespace sonitap::audio
