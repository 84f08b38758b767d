#include "audio/decode/decode.hpp"

#include "audio/decode/resampler.hpp"

namespace sonitap::audio {

std::variant<AudioBuffer, std::string> decode_audio(std::span<const std::uint8_t> bytes, double target_rate,
                                                    double max_seconds) {
  auto r = decode_with_sndfile(bytes, max_seconds);
  if (auto* b = std::get_if<AudioBuffer>(&r); b && b->sample_rate != target_rate) return resample(*b, target_rate);
  return r;
}

}  // namespace sonitap::audio
