#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "audio/audio_buffer.hpp"

namespace sonitap::audio {

// True when the bytes start with an ID3v2 tag or an MPEG audio frame header.
bool looks_like_mpeg(std::span<const std::uint8_t> bytes);

// MPEG-1/2 Layer I-III (with any ID3 tags) at the stream's own rate, encoder delay and
// padding removed where the stream says how much.
std::variant<AudioBuffer, std::string> decode_mpeg(std::span<const std::uint8_t> bytes);

}  // namespace sonitap::audio
