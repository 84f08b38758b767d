// Independent reader and analyser for library files: byte-level layout checks
// of RIFF/WAVE and ID3v2.4 + MPEG Layer III files, decoding (MPEG through
// libmpg123, with the encoder delay and padding removed as browsers do), and the
// level measures the library is held to.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace soundcheck {

using Bytes = std::vector<std::uint8_t>;

Bytes read_bytes(const std::string& path);

struct Pcm {
  int rate = 0;
  std::vector<float> left, right;
  std::size_t frames() const { return left.size(); }
  double seconds() const { return rate ? static_cast<double>(frames()) / rate : 0.0; }
};

bool is_id3_mpeg(const Bytes& bytes);

// Each returns an empty string when the layout is right, else what is wrong.
std::string check_wav_layout(const Bytes& bytes, int expected_rate);
std::string check_mp3_layout(const Bytes& bytes, std::size_t expected_audio_frames);

Pcm decode_wav(const Bytes& bytes);
Pcm decode_mp3(const Bytes& bytes);
Pcm decode(const Bytes& bytes);  // by content, not by name

// Seconds from the first sample until either channel first reaches `level_db`
// dBFS; a large number when it never does.
double onset_seconds(const Pcm& pcm, double level_db = -30.0);
double peak_db(const Pcm& pcm);
double rms_db(const std::vector<const Pcm*>& set);
// Largest absolute channel mean, in dBFS.
double dc_db(const Pcm& pcm);
// Loudest absolute sample within `seconds` of the start or of the end, in dBFS.
double head_db(const Pcm& pcm, double seconds);
double tail_db(const Pcm& pcm, double seconds);

double to_db(double linear);

}  // namespace soundcheck
