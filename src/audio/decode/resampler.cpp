#include "audio/decode/resampler.hpp"

#include <samplerate.h>

#include <algorithm>
#include <cmath>

namespace sonitap::audio {

AudioBuffer resample(const AudioBuffer& in, double to_rate) {
  if (in.sample_rate == to_rate || in.length() == 0) {
    AudioBuffer copy = in;
    copy.sample_rate = to_rate;
    return copy;
  }
  const double ratio = to_rate / in.sample_rate;
  const auto frames = static_cast<std::size_t>(std::llround(double(in.length()) * ratio));
  AudioBuffer out = AudioBuffer::silent(in.channel_count(), frames, to_rate);
  for (int c = 0; c < in.channel_count(); ++c) {
    std::vector<float> tmp(frames + 64);
    SRC_DATA d{};
    d.data_in = in.channels[c].data();
    d.input_frames = static_cast<long>(in.length());
    d.data_out = tmp.data();
    d.output_frames = static_cast<long>(tmp.size());
    d.src_ratio = ratio;
    d.end_of_input = 1;
    if (src_simple(&d, SRC_SINC_MEDIUM_QUALITY, 1) != 0) continue;  // leaves silence
    const std::size_t n = std::min<std::size_t>(frames, static_cast<std::size_t>(d.output_frames_gen));
    std::copy_n(tmp.begin(), n, out.channels[c].begin());
  }
  return out;
}

}  // namespace sonitap::audio
