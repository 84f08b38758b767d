#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "audio/audio_buffer.hpp"

namespace sonitap::audio {

// True when the bytes start a RIFF/WAVE file.
bool looks_like_wav(std::span<const std::uint8_t> bytes);

// Integer PCM (8/16/24/32 bit), IEEE float (32/64 bit) and their extensible forms, at the
// file's own rate. More than two channels keep the first two. Error text on failure.
std::variant<AudioBuffer, std::string> decode_wav(std::span<const std::uint8_t> bytes);

}  // namespace sonitap::audio
