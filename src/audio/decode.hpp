#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "audio/audio_buffer.hpp"

namespace sonitap::audio {

// Decodes WAV, FLAC, Ogg (Vorbis, Opus) or MPEG audio, told apart by content rather than by
// name, into a buffer at `target_rate`. Error text when no format fits or the data is damaged.
std::variant<AudioBuffer, std::string> decode_audio(std::span<const std::uint8_t> bytes, double target_rate);

}  // namespace sonitap::audio
