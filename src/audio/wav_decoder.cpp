#include "audio/wav_decoder.hpp"

#include <algorithm>
#include <cstring>

namespace sonitap::audio {
namespace {

std::uint32_t le32(const std::uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24); }
std::uint16_t le16(const std::uint8_t* p) { return static_cast<std::uint16_t>(p[0] | (p[1] << 8)); }

constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kFloat = 3;
constexpr std::uint16_t kExtensible = 0xFFFE;

float read_sample(const std::uint8_t* p, std::uint16_t format, int bits) {
  if (format == kFloat) {
    if (bits == 32) {
      float f;
      std::memcpy(&f, p, 4);
      return f;
    }
    double d;
    std::memcpy(&d, p, 8);
    return static_cast<float>(d);
  }
  switch (bits) {
    case 8: return (int(p[0]) - 128) / 128.0f;
    case 16: return static_cast<std::int16_t>(le16(p)) / 32768.0f;
    case 24: {
      std::int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
      if (v & 0x800000) v -= 0x1000000;
      return v / 8388608.0f;
    }
    default: return static_cast<std::int32_t>(le32(p)) / 2147483648.0f;
  }
}

}  // namespace

bool looks_like_wav(std::span<const std::uint8_t> b) {
  return b.size() >= 12 && std::memcmp(b.data(), "RIFF", 4) == 0 && std::memcmp(b.data() + 8, "WAVE", 4) == 0;
}

std::variant<AudioBuffer, std::string> decode_wav(std::span<const std::uint8_t> b) {
  if (!looks_like_wav(b)) return std::string("not a RIFF/WAVE file");
  std::uint16_t format = 0, channels = 0, bits = 0, block_align = 0;
  std::uint32_t rate = 0;
  bool have_fmt = false;
  const std::uint8_t* data = nullptr;
  std::size_t data_size = 0;

  std::size_t pos = 12;
  while (pos + 8 <= b.size()) {
    const std::uint8_t* chunk = b.data() + pos;
    const std::uint32_t size = le32(chunk + 4);
    const std::size_t body = pos + 8;
    const std::size_t available = std::min<std::size_t>(size, b.size() - body);
    if (std::memcmp(chunk, "fmt ", 4) == 0 && available >= 16) {
      format = le16(chunk + 8);
      channels = le16(chunk + 10);
      rate = le32(chunk + 12);
      block_align = le16(chunk + 20);
      bits = le16(chunk + 22);
      if (format == kExtensible && available >= 26) format = le16(chunk + 8 + 24);
      have_fmt = true;
    } else if (std::memcmp(chunk, "data", 4) == 0) {
      data = b.data() + body;
      data_size = available;  // a truncated file keeps what it has
      break;
    }
    pos = body + size + (size & 1);
  }
  if (!have_fmt) return std::string("WAVE file without a format chunk");
  if (!data) return std::string("WAVE file without a data chunk");
  const bool pcm_ok = format == kPcm && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
  const bool float_ok = format == kFloat && (bits == 32 || bits == 64);
  if (!pcm_ok && !float_ok) return std::string("unsupported WAVE sample format");
  if (channels == 0 || rate < 1000 || rate > 768000) return std::string("invalid WAVE format chunk");
  const std::size_t frame_bytes = std::size_t(channels) * (bits / 8);
  if (block_align < frame_bytes) block_align = static_cast<std::uint16_t>(frame_bytes);

  const std::size_t frames = data_size / block_align;
  const int kept = std::min<int>(channels, 2);
  AudioBuffer out = AudioBuffer::silent(kept, frames, rate);
  for (std::size_t f = 0; f < frames; ++f) {
    const std::uint8_t* frame = data + f * block_align;
    for (int c = 0; c < kept; ++c) out.channels[c][f] = read_sample(frame + c * (bits / 8), format, bits);
  }
  return out;
}

}  // namespace sonitap::audio
