// Audio files of a pack or the page: the header check that bounds the work, then decoding
// through libsndfile's virtual I/O and resampling to the output rate.

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <variant>

#include "audio/decode/decode.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonitap::audio;
  const std::span<const std::uint8_t> bytes(data, size);
  const auto header = read_audio_header(bytes);
  if (const auto* h = std::get_if<AudioHeader>(&header)) {
    if (h->channels < 1 || h->sample_rate < kMinSampleRate || h->sample_rate > kMaxSampleRate) std::abort();
    if (h->frames && double(*h->frames) / h->sample_rate > kMaxDecodedSeconds) std::abort();
  }
  const auto decoded = decode_audio(bytes, 44100);
  if (const auto* buffer = std::get_if<AudioBuffer>(&decoded)) {
    // What the render thread plays: one or two channels of equal length, within the bound
    // (a chunk of slack: reading stops one chunk past the limit), at the output rate.
    if (buffer->channels.empty() || buffer->channels.size() > 2 || buffer->sample_rate != 44100) std::abort();
    for (const auto& channel : buffer->channels)
      if (channel.size() != buffer->length()) std::abort();
    if (buffer->duration() > kMaxDecodedSeconds + 1) std::abort();
  }
  return 0;
}
