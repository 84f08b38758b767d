#include "audio/mpeg_decoder.hpp"

#include <mpg123.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>

namespace sonitap::audio {
namespace {

struct HandleDeleter {
  void operator()(mpg123_handle* h) const {
    mpg123_close(h);
    mpg123_delete(h);
  }
};

void init_library() {
  static std::once_flag once;
  std::call_once(once, [] { mpg123_init(); });
}

}  // namespace

bool looks_like_mpeg(std::span<const std::uint8_t> b) {
  if (b.size() >= 3 && std::memcmp(b.data(), "ID3", 3) == 0) return true;
  // Frame sync (11 set bits), a valid layer and a bitrate index other than "bad".
  return b.size() >= 4 && b[0] == 0xFF && (b[1] & 0xE0) == 0xE0 && (b[1] & 0x06) != 0 && (b[2] & 0xF0) != 0xF0;
}

std::variant<AudioBuffer, std::string> decode_mpeg(std::span<const std::uint8_t> bytes) {
  init_library();
  int err = MPG123_OK;
  std::unique_ptr<mpg123_handle, HandleDeleter> h(mpg123_new(nullptr, &err));
  if (!h) return std::string("cannot create the MPEG decoder");
  mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_FORCE_FLOAT | MPG123_QUIET | MPG123_GAPLESS, 0.0);
  if (mpg123_open_feed(h.get()) != MPG123_OK) return std::string("cannot open the MPEG decoder");
  if (mpg123_feed(h.get(), bytes.data(), bytes.size()) != MPG123_OK) return std::string("cannot feed the MPEG decoder");

  AudioBuffer out;
  long rate = 0;
  int channels = 0, encoding = 0;
  std::vector<float> interleaved;
  for (;;) {
    off_t frame_no = 0;
    unsigned char* audio = nullptr;
    size_t size = 0;
    const int rc = mpg123_decode_frame(h.get(), &frame_no, &audio, &size);
    if (rc == MPG123_NEW_FORMAT) {
      mpg123_getformat(h.get(), &rate, &channels, &encoding);
      if (encoding != MPG123_ENC_FLOAT_32 || channels < 1) return std::string("unexpected MPEG output format");
      continue;
    }
    if (rc == MPG123_OK) {
      if (channels < 1) continue;
      const float* f = reinterpret_cast<const float*>(audio);
      interleaved.insert(interleaved.end(), f, f + size / sizeof(float));
      continue;
    }
    if (rc == MPG123_NEED_MORE || rc == MPG123_DONE) break;
    if (rc == MPG123_ERR && interleaved.empty()) return std::string("invalid MPEG audio data");
    break;  // damage after good frames: keep what decoded
  }
  if (channels < 1 || rate <= 0 || interleaved.empty()) return std::string("no MPEG audio frames found");

  const int kept = std::min(channels, 2);
  const std::size_t frames = interleaved.size() / channels;
  out = AudioBuffer::silent(kept, frames, static_cast<double>(rate));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < kept; ++c) out.channels[c][i] = interleaved[i * channels + c];
  return out;
}

}  // namespace sonitap::audio
