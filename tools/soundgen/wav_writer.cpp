#include "wav_writer.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <stdexcept>

namespace soundgen {

namespace {

void put_u32(std::vector<std::uint8_t>& out, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put_u16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void put_tag(std::vector<std::uint8_t>& out, const char* tag) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(tag[i]));
}

std::int16_t to_pcm16(double x) {
  const double v = std::round(std::clamp(x, -1.0, 1.0) * 32767.0);
  return static_cast<std::int16_t>(v);
}

}  // namespace

std::vector<std::uint8_t> encode_wav(const Stereo& sound, int rate) {
  constexpr std::uint16_t kChannels = 2, kBits = 16, kBlockAlign = kChannels * kBits / 8;
  const auto data_size = static_cast<std::uint32_t>(sound.frames() * kBlockAlign);
  std::vector<std::uint8_t> out;
  out.reserve(44 + data_size);
  put_tag(out, "RIFF");
  put_u32(out, data_size + 36);
  put_tag(out, "WAVE");
  put_tag(out, "fmt ");
  put_u32(out, 16);
  put_u16(out, 1);  // PCM
  put_u16(out, kChannels);
  put_u32(out, static_cast<std::uint32_t>(rate));
  put_u32(out, static_cast<std::uint32_t>(rate) * kBlockAlign);
  put_u16(out, kBlockAlign);
  put_u16(out, kBits);
  put_tag(out, "data");
  put_u32(out, data_size);
  for (std::size_t i = 0; i < sound.frames(); ++i) {
    put_u16(out, static_cast<std::uint16_t>(to_pcm16(sound.left[i])));
    put_u16(out, static_cast<std::uint16_t>(to_pcm16(sound.right[i])));
  }
  return out;
}

void write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (!file) throw std::runtime_error("cannot write " + path);
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("write failed: " + path);
}

}  // namespace soundgen
