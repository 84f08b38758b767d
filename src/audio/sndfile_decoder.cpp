#include "audio/sndfile_decoder.hpp"

#include <sndfile.h>

#include <algorithm>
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

}  // namespace

std::variant<AudioBuffer, std::string> decode_with_sndfile(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return std::string("no audio data");
  MemoryFile file{bytes};
  SF_VIRTUAL_IO io{&MemoryFile::size, &MemoryFile::seek, &MemoryFile::read, &MemoryFile::write, &MemoryFile::tell};
  SF_INFO info{};
  std::unique_ptr<SNDFILE, CloseFile> f(sf_open_virtual(&io, SFM_READ, &info, &file));
  if (!f) return std::string("unknown or damaged audio data: ") + sf_strerror(nullptr);
  if (info.channels < 1 || info.samplerate < 1000 || info.samplerate > 768000)
    return std::string("invalid audio format");
  // Integer data is scaled to ±1.0 as Web Audio does, whatever the file's own peak.
  sf_command(f.get(), SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);

  const int channels = info.channels;
  std::vector<float> interleaved;
  std::vector<float> chunk(static_cast<std::size_t>(kChunkFrames * channels));
  for (;;) {
    const sf_count_t got = sf_readf_float(f.get(), chunk.data(), kChunkFrames);
    if (got <= 0) break;
    interleaved.insert(interleaved.end(), chunk.begin(), chunk.begin() + got * channels);
  }
  const std::size_t frames = interleaved.size() / static_cast<std::size_t>(channels);
  if (frames == 0) return std::string("no audio frames found");

  const int kept = std::min(channels, 2);
  AudioBuffer out = AudioBuffer::silent(kept, frames, static_cast<double>(info.samplerate));
  for (std::size_t i = 0; i < frames; ++i)
    for (int c = 0; c < kept; ++c) out.channels[c][i] = interleaved[i * channels + c];
  return out;
}

}  // namespace sonitap::audio
