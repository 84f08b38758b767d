#include "audio_check.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace soundcheck {

namespace {

std::uint32_t u32le(const Bytes& b, std::size_t at) {
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}
std::uint16_t u16le(const Bytes& b, std::size_t at) { return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8)); }
std::uint32_t u32be(const Bytes& b, std::size_t at) {
  return (static_cast<std::uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
std::uint32_t syncsafe(const Bytes& b, std::size_t at) {
  return (b[at] << 21) | (b[at + 1] << 14) | (b[at + 2] << 7) | b[at + 3];
}
bool has_tag(const Bytes& b, std::size_t at, const char* tag) {
  const std::size_t n = std::strlen(tag);
  return at + n <= b.size() && std::memcmp(b.data() + at, tag, n) == 0;
}

// MPEG-1 Layer III, 128 kbit/s, 44100 Hz, stereo (channel mode 00), no CRC.
// Returns the frame length, or 0 when the header is anything else.
std::size_t frame_length(const Bytes& b, std::size_t at) {
  if (at + 4 > b.size()) return 0;
  const std::uint32_t h = u32be(b, at);
  const bool sync = (h >> 21) == 0x7FF;
  const bool mpeg1 = ((h >> 19) & 3) == 3, layer3 = ((h >> 17) & 3) == 1, no_crc = ((h >> 16) & 1) == 1;
  const bool kbps128 = ((h >> 12) & 0xF) == 9, hz44100 = ((h >> 10) & 3) == 0, stereo = ((h >> 6) & 3) == 0;
  if (!(sync && mpeg1 && layer3 && no_crc && kbps128 && hz44100 && stereo)) return 0;
  return 417 + ((h >> 9) & 1);
}

std::string describe_at(const char* what, std::size_t at) { return std::string(what) + " at byte " + std::to_string(at); }

}  // namespace

Bytes read_bytes(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read " + path);
  return Bytes(std::istreambuf_iterator<char>(file), {});
}

bool is_id3_mpeg(const Bytes& bytes) { return has_tag(bytes, 0, "ID3"); }

std::string check_wav_layout(const Bytes& b, int expected_rate) {
  if (b.size() < 44) return "shorter than a 44-byte header";
  if (!has_tag(b, 0, "RIFF") || !has_tag(b, 8, "WAVE")) return "not RIFF/WAVE";
  if (u32le(b, 4) != b.size() - 8) return "RIFF size is not data size + 36";
  if (!has_tag(b, 12, "fmt ") || u32le(b, 16) != 16) return "no 16-byte fmt chunk at byte 12";
  if (u16le(b, 20) != 1) return "format is not PCM";
  if (u16le(b, 22) != 2) return "not two channels";
  if (static_cast<int>(u32le(b, 24)) != expected_rate)
    return "rate " + std::to_string(u32le(b, 24)) + " instead of " + std::to_string(expected_rate);
  if (u32le(b, 28) != static_cast<std::uint32_t>(expected_rate) * 4) return "wrong byte rate";
  if (u16le(b, 32) != 4 || u16le(b, 34) != 16) return "not 16-bit with block align 4";
  if (!has_tag(b, 36, "data")) return "data chunk does not follow at byte 36";
  if (u32le(b, 40) != b.size() - 44 || (b.size() - 44) % 4 != 0) return "data size does not fill the file";
  return "";
}

std::string check_mp3_layout(const Bytes& b, std::size_t expected_audio_frames) {
  if (b.size() < 10 || !has_tag(b, 0, "ID3")) return "no ID3 tag";
  if (b[3] != 4 || b[4] != 0) return "ID3 version is not 2.4.0";
  if (b[5] != 0) return "ID3 header flags set";
  const std::size_t tag_end = 10 + syncsafe(b, 6);
  if (tag_end > b.size()) return "ID3 tag runs past the file";
  std::size_t tsse = 0, at = 10;
  while (at + 10 <= tag_end && b[at] != 0) {
    const std::size_t size = syncsafe(b, at + 4);
    if (at + 10 + size > tag_end || size == 0) return describe_at("bad ID3 frame", at);
    if (!has_tag(b, at, "TSSE")) return describe_at("ID3 frame other than TSSE", at);
    if (b[at + 10] > 3) return "TSSE has an unknown text encoding";
    ++tsse;
    at += 10 + size;
  }
  if (tsse != 1) return "ID3 tag holds " + std::to_string(tsse) + " TSSE frames";

  const std::size_t info = tag_end, info_len = frame_length(b, info);
  if (info_len == 0) return describe_at("no 128 kbit/s 44.1 kHz stereo MPEG-1 Layer III frame", info);
  // The Info tag sits after the 4-byte header and the 32 bytes of stereo side information.
  if (!has_tag(b, info + 36, "Info")) return "first frame is not an Info frame";
  const std::uint32_t flags = u32be(b, info + 40);
  if (!(flags & 1) || u32be(b, info + 44) != expected_audio_frames) return "Info frame count is wrong";
  if (!has_tag(b, info + 36 + 120, "LAME")) return "Info frame lacks the encoder extension";

  std::size_t frames = 0;
  for (at = info + info_len; at < b.size(); ++frames) {
    const std::size_t len = frame_length(b, at);
    if (len == 0) return describe_at("not a 128 kbit/s 44.1 kHz stereo MPEG-1 Layer III frame", at);
    if (at + len > b.size()) return "last frame is cut short";
    at += len;
  }
  if (frames != expected_audio_frames)
    return std::to_string(frames) + " audio frames instead of " + std::to_string(expected_audio_frames);
  return "";
}

Pcm decode_wav(const Bytes& b) {
  Pcm pcm;
  pcm.rate = static_cast<int>(u32le(b, 24));
  for (std::size_t at = 44; at + 4 <= b.size(); at += 4) {
    pcm.left.push_back(static_cast<std::int16_t>(u16le(b, at)) / 32768.0f);
    pcm.right.push_back(static_cast<std::int16_t>(u16le(b, at + 2)) / 32768.0f);
  }
  return pcm;
}

Pcm decode_mp3(const Bytes& b) {
  struct Handle {
    mpg123_handle* h;
    ~Handle() {
      if (h) mpg123_delete(h);
    }
  };
  static const int init = mpg123_init();
  (void)init;
  int err = 0;
  Handle handle{mpg123_new(nullptr, &err)};
  mpg123_handle* h = handle.h;
  if (!h) throw std::runtime_error("mpg123_new failed");
  mpg123_param(h, MPG123_FLAGS, MPG123_GAPLESS | MPG123_QUIET, 0.0);
  mpg123_format_none(h);
  mpg123_format(h, 44100, MPG123_STEREO, MPG123_ENC_FLOAT_32);
  if (mpg123_open_feed(h) != MPG123_OK) throw std::runtime_error("mpg123_open_feed failed");
  if (mpg123_feed(h, b.data(), b.size()) != MPG123_OK) throw std::runtime_error("mpg123_feed failed");
  Pcm pcm;
  pcm.rate = 44100;
  std::vector<float> chunk(16384);
  for (;;) {
    size_t done = 0;
    const int rc = mpg123_read(h, chunk.data(), chunk.size() * sizeof(float), &done);
    for (std::size_t i = 0; i + 1 < done / sizeof(float); i += 2) {
      pcm.left.push_back(chunk[i]);
      pcm.right.push_back(chunk[i + 1]);
    }
    if (rc == MPG123_NEW_FORMAT || (rc == MPG123_OK && done > 0)) continue;
    if (rc == MPG123_DONE || rc == MPG123_NEED_MORE || rc == MPG123_OK) break;
    throw std::runtime_error(std::string("mpg123: ") + mpg123_plain_strerror(rc));
  }
  return pcm;
}

Pcm decode(const Bytes& bytes) { return is_id3_mpeg(bytes) ? decode_mp3(bytes) : decode_wav(bytes); }

double to_db(double linear) { return 20.0 * std::log10(std::max(linear, 1e-12)); }

double onset_seconds(const Pcm& pcm, double level_db) {
  const double level = std::pow(10.0, level_db / 20.0);
  for (std::size_t i = 0; i < pcm.frames(); ++i)
    if (std::abs(pcm.left[i]) >= level || std::abs(pcm.right[i]) >= level) return static_cast<double>(i) / pcm.rate;
  return 1e9;
}

double peak_db(const Pcm& pcm) {
  double p = 0;
  for (std::size_t i = 0; i < pcm.frames(); ++i) p = std::max({p, (double)std::abs(pcm.left[i]), (double)std::abs(pcm.right[i])});
  return to_db(p);
}

double rms_db(const std::vector<const Pcm*>& set) {
  double sum = 0, count = 0;
  for (const Pcm* pcm : set) {
    for (std::size_t i = 0; i < pcm->frames(); ++i)
      sum += static_cast<double>(pcm->left[i]) * pcm->left[i] + static_cast<double>(pcm->right[i]) * pcm->right[i];
    count += 2.0 * pcm->frames();
  }
  return to_db(std::sqrt(sum / std::max(count, 1.0)));
}

double dc_db(const Pcm& pcm) {
  double l = 0, r = 0;
  for (std::size_t i = 0; i < pcm.frames(); ++i) {
    l += pcm.left[i];
    r += pcm.right[i];
  }
  const double n = std::max<double>(1.0, pcm.frames());
  return to_db(std::max(std::abs(l), std::abs(r)) / n);
}

namespace {
double max_abs(const Pcm& pcm, std::size_t from, std::size_t to) {
  double p = 0;
  for (std::size_t i = from; i < to && i < pcm.frames(); ++i)
    p = std::max({p, (double)std::abs(pcm.left[i]), (double)std::abs(pcm.right[i])});
  return p;
}
}  // namespace

double head_db(const Pcm& pcm, double seconds) {
  return to_db(max_abs(pcm, 0, static_cast<std::size_t>(seconds * pcm.rate) + 1));
}

double tail_db(const Pcm& pcm, double seconds) {
  const std::size_t n = static_cast<std::size_t>(seconds * pcm.rate) + 1;
  return to_db(max_abs(pcm, pcm.frames() > n ? pcm.frames() - n : 0, pcm.frames()));
}

}  // namespace soundcheck
