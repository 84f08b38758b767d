// MPEG-1 Layer III writer (LAME): 128 kbit/s CBR, 44100 Hz, two channels,
// behind an ID3v2.4 tag holding one encoder-settings (TSSE) frame, with the
// LAME "Info" frame first so decoders can drop the encoder delay and padding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dsp.hpp"

namespace soundgen {

constexpr int kMp3Rate = 44100;
constexpr std::size_t kMp3FrameSamples = 1152;

// The longest input that LAME turns into exactly `audio_frames` MPEG frames
// (besides the Info frame): it prepends 576 samples of delay and always
// appends at least one frame of padding.
std::size_t mp3_input_frames(std::size_t audio_frames);

// The text of the TSSE frame.
std::string mp3_encoder_settings(int quality);

// `quality` is LAME's algorithm quality, 0 (best, slowest) to 9.
std::vector<std::uint8_t> encode_mp3(const Stereo& sound, int quality);

// The ID3v2.4 tag (header and TSSE frame) that precedes the audio.
std::vector<std::uint8_t> id3v2_tag(const std::string& encoder_settings);

}  // namespace soundgen
