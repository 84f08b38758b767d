#include "audio/decode.hpp"

#include "audio/mpeg_decoder.hpp"
#include "audio/resampler.hpp"
#include "audio/wav_decoder.hpp"

namespace sonitap::audio {

std::variant<AudioBuffer, std::string> decode_audio(std::span<const std::uint8_t> bytes, double target_rate) {
  std::variant<AudioBuffer, std::string> r;
  if (looks_like_wav(bytes))
    r = decode_wav(bytes);
  else if (looks_like_mpeg(bytes))
    r = decode_mpeg(bytes);
  else
    return std::string("unknown audio format");
  if (auto* b = std::get_if<AudioBuffer>(&r); b && b->sample_rate != target_rate) return resample(*b, target_rate);
  return r;
}

}  // namespace sonitap::audio
