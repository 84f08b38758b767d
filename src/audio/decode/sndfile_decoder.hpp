#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>

#include "audio/audio_buffer.hpp"

namespace sonitap::audio {

// Sample rates a file may have; others are refused before decoding.
inline constexpr int kMinSampleRate = 8000;
inline constexpr int kMaxSampleRate = 192000;
// The longest audio decoded from one file: a length over it is refused from the header,
// before decoding, or as soon as decoding passes it when the header tells no length.
inline constexpr double kMaxDecodedSeconds = 60;

// What a file's header says; `frames` is nothing when the header does not tell.
struct AudioHeader {
  int channels = 0;
  double sample_rate = 0;
  std::optional<std::int64_t> frames;
};

// Reads only the header of any format libsndfile reads; refused as decoding would refuse it.
std::variant<AudioHeader, std::string> read_audio_header(std::span<const std::uint8_t> bytes,
                                                         double max_seconds = kMaxDecodedSeconds);

// Decodes any format libsndfile reads from memory (WAV, FLAC, Ogg Vorbis and Opus, MPEG
// audio with or without ID3 tags), recognised by content, at the file's own rate. More
// than two channels keep the first two. A file cut short keeps the frames it has. Error
// text when nothing decodes, or the audio is longer than `max_seconds`.
std::variant<AudioBuffer, std::string> decode_with_sndfile(std::span<const std::uint8_t> bytes,
                                                           double max_seconds = kMaxDecodedSeconds);

// The refusal for audio of `seconds` over `max_seconds`.
std::string too_long(double seconds, double max_seconds);

}  // namespace sonitap::audio
