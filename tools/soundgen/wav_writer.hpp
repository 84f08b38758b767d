// Canonical 44-byte RIFF/WAVE writer: PCM, two channels, 16 bits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dsp.hpp"

namespace soundgen {

// Rounds to 16 bits (clamped) and returns the whole file image.
std::vector<std::uint8_t> encode_wav(const Stereo& sound, int rate);

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace soundgen
