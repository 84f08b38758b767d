#include "audio/decode/sndfile_decoder.hpp"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace sonitap::audio {
namespace {

// A read-only view of the bytes as a libsndfile virtual file.
struct MemoryFile {
  std::span<const std::uint8_t> bytes;
  sf_count_t pos = 0;

  static sf_count_t size(void* self) { return static_cast<sf_count_t>(static_cast<MemoryFile*>(self)->bytes.size()); }
  static sf_count_t tell(void* self) { return static_cast<MemoryFile*>(self)->pos; }
  static sf_count_t seek(sf_count_t offset, int whence, void* self) {
    auto* f = static_cast<MemoryFile*>(self);
    const sf_count_t end = static_cast<sf_count_t>(f->bytes.size());
    const sf_count_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? end : 0;
    f->pos = std::clamp<sf_count_t>(base + offset, 0, end);
    return f->pos;
  }
  static sf_count_t read(void* out, sf_count_t count, void* self) {
    auto* f = static_cast<MemoryFile*>(self);
    const sf_count_t n = std::clamp<sf_count_t>(count, 0, static_cast<sf_count_t>(f->bytes.size()) - f->pos);
    if (n > 0) std::memcpy(out, f->bytes.data() + f->pos, static_cast<std::size_t>(n));
    f->pos += n;
    return n;
  }
  static sf_count_t write(const void*, sf_count_t, void*) { return 0; }
};

struct CloseFile {
  void operator()(SNDFILE* f) const { sf_close(f); }
};

constexpr sf_count_t kChunkFrames = 4096;

using OpenFile = std::unique_ptr<SNDFILE, CloseFile>;

// Opens the bytes and checks the header: channels, a sample rate within bounds, and a length
// (when the header gives one) within `max_seconds`.
std::variant<OpenFile, std::string> open_checked(MemoryFile& file, SF_INFO& info, double max_seconds) {
  if (file.bytes.empty()) return std::string("no audio data");
  SF_VIRTUAL_IO io{&MemoryFile::size, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell};
  OpenFile f(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (!f) return std::string("unknown or damaged audio data: ") + sf_strerror(nullptr);
  if (info.channels < 1) return std::string("invalid audio format");
  if (info.samplerate < kMinSampleRate || info.samplerate > kMaxSampleRate)
    return "sample rate " + std::to_string(info.samplerate) + " Hz outside " + std::to_string(kMinSampleRate / 1000) +
           "-" + std::to_string(kMaxSampleRate / 1000) + " kHz";
  if (info.frames > 0 && info.frames != SF_COUNT_MAX && double(info.frames) / info.samplerate > max_seconds)
    return too_long(double(info.frames) / info.samplerate, max_seconds);
  return f;
}

}  // namespace

std::string too_long(double seconds, double max_seconds) {
  return "lasts " + std::to_string(std::lround(seconds)) + " s, more than " + std::to_string(std::lround(max_seconds)) +
         " s";
}

std::variant<AudioHeader, std::string> read_audio_header(std::span<const std::uint8_t> bytes, double max_seconds) {
  MemoryFile file{bytes};
  SF_INFO info{};
  auto opened = open_checked(file, info, max_seconds);
  if (auto* error = std::get_if<std::string>(&opened)) return *error;
  const bool known = info.frames > 0 && info.frames != SF_COUNT_MAX;
  return AudioHeader{info.channels, double(info.samplerate), known ? std::optional(std::int64_t(info.frames)) : std::nullopt};
}

std::variant<AudioBuffer, std::string> decode_with_sndfile(std::span<const std::uint8_t> bytes, double max_seconds) {
  MemoryFile file{bytes};
  SF_INFO info{};
  auto opened = open_checked(file, info, max_seconds);
  if (auto* error = std::get_if<std::string>(&opened)) return *error;
  SNDFILE* f = std::get<OpenFile>(opened).get();
  // Integer data is scaled to ±1.0 as Web Audio does, whatever the file's own peak.
  sf_command(f, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

  // A header may understate the length: reading stops one chunk past the limit.
  const auto max_frames = static_cast<std::size_t>(max_seconds * info.samplerate);
  const int channels = info.channels;
  const int kept = std::min(channels, 2);
  AudioBuffer out;
  out.sample_rate = static_cast<double>(info.samplerate);
  out.channels.resize(static_cast<std::size_t>(kept));
  const auto expected = info.frames > 0 ? std::min<std::size_t>(std::size_t(info.frames), max_frames) : 0;
  for (auto& channel : out.channels) channel.reserve(expected);
  std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames * channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(f, chunk.data(), kChunkFrames);
    if (got <= 0) break;
    for (sf_count_t i = 0; i < got; ++i)
      for (int c = 0; c < kept; ++c) out.channels[c].push_back(chunk[std::size_t(i * channels + c)]);
    if (out.length() > max_frames) return too_long(double(out.length()) / info.samplerate, max_seconds);
  }
  if (out.length() == 0) return std::string("no audio frames found");
  return out;
}

}  // namespace sonitap::audio
