#include "audio/audio_buffer.hpp"

namespace sonitap::audio {

AudioBuffer AudioBuffer::silent(int channel_count, std::size_t length, double sample_rate) {
  AudioBuffer b;
  b.sample_rate = sample_rate;
  b.channels.assign(static_cast<std::size_t>(channel_count), std::vector<float>(length, 0.0f));
  return b;
}

}  // namespace sonitap::audio
