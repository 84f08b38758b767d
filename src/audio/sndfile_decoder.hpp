#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <variant>

#include "audio/audio_buffer.hpp"

namespace sonitap::audio {

// Decodes any format libsndfile reads from memory (WAV, FLAC, Ogg Vorbis and Opus, MPEG
// audio with or without ID3 tags), recognised by content, at the file's own rate. More
// than two channels keep the first two. A file cut short keeps the frames it has. Error
// text when nothing decodes.
std::variant<AudioBuffer, std::string> decode_with_sndfile(std::span<const std::uint8_t> bytes);

}  // namespace sonitap::audio
