#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "audio/graph/host_audio_engine.hpp"
#include "audio/output/null_output.hpp"

namespace sonitap::audio::testing {

inline std::vector<float> sine(double freq, double rate, std::size_t frames, float amp = 0.5f) {
  std::vector<float> v(frames);
  for (std::size_t i = 0; i < frames; ++i) v[i] = amp * static_cast<float>(std::sin(2 * std::numbers::pi * freq * i / rate));
  return v;
}

// Frequency from rising zero crossings between the first and the last one.
inline double measured_frequency(const std::vector<float>& v, double rate, std::size_t from = 0,
                                 std::size_t to = std::size_t(-1)) {
  to = std::min(to, v.size());
  double first = -1, last = -1;
  int crossings = 0;
  for (std::size_t i = from + 1; i < to; ++i) {
    if (v[i - 1] < 0 && v[i] >= 0) {
      const double t = (i - 1) + v[i - 1] / (v[i - 1] - v[i]);
      if (first < 0) first = t;
      last = t;
      ++crossings;
    }
  }
  return crossings > 1 ? (crossings - 1) * rate / (last - first) : 0;
}

// Little-endian writer for WAV fixtures.
struct Bytes {
  std::vector<std::uint8_t> data;
  void str(const char* s) { data.insert(data.end(), s, s + std::strlen(s)); }
  void u16(std::uint16_t v) { for (int i = 0; i < 2; ++i) data.push_back(std::uint8_t(v >> (8 * i))); }
  void u32(std::uint32_t v) { for (int i = 0; i < 4; ++i) data.push_back(std::uint8_t(v >> (8 * i))); }
};

// A WAV file of planar channels at `bits` (8/16/24/32 integer, or 32 float with `is_float`).
inline std::vector<std::uint8_t> make_wav(const std::vector<std::vector<float>>& ch, std::uint32_t rate, int bits,
                                          bool is_float = false, bool extra_chunk = false) {
  const std::size_t frames = ch[0].size();
  const std::uint16_t channels = static_cast<std::uint16_t>(ch.size());
  const std::uint32_t bytes = std::uint32_t(frames * channels * (bits / 8));
  Bytes b;
  b.str("RIFF");
  b.u32(36 + bytes + (extra_chunk ? 14 : 0));
  b.str("WAVE");
  if (extra_chunk) {  // a chunk before the format one, odd-sized, must be skipped
    b.str("LIST");
    b.u32(5);
    b.str("abcde");
    b.data.push_back(0);
  }
  b.str("fmt ");
  b.u32(16);
  b.u16(is_float ? 3 : 1);
  b.u16(channels);
  b.u32(rate);
  b.u32(rate * channels * (bits / 8));
  b.u16(std::uint16_t(channels * (bits / 8)));
  b.u16(std::uint16_t(bits));
  b.str("data");
  b.u32(bytes);
  for (std::size_t f = 0; f < frames; ++f) {
    for (const auto& c : ch) {
      const double s = std::clamp(double(c[f]), -1.0, 1.0);
      if (is_float) {
        float x = static_cast<float>(s);
        std::uint32_t u;
        std::memcpy(&u, &x, 4);
        b.u32(u);
      } else if (bits == 8) {
        b.data.push_back(std::uint8_t(std::lround(s * 127) + 128));
      } else {
        const std::int64_t scale = (std::int64_t(1) << (bits - 1)) - 1;
        const std::int64_t v = std::llround(s * scale);
        for (int i = 0; i < bits / 8; ++i) b.data.push_back(std::uint8_t(v >> (8 * i)));
      }
    }
  }
  return b.data;
}

// An engine on a pull-driven output, already running.
struct Rig {
  NullOutput* output;
  std::unique_ptr<HostAudioEngine> engine;
  explicit Rig(double rate = 44100) {
    auto out = std::make_unique<NullOutput>();
    output = out.get();
    engine = std::make_unique<HostAudioEngine>(std::move(out), rate);
    engine->resume();
  }
  // Renders `frames` frames of the graph's own mix (before the output stage's limiter, so
  // sums past full scale stay as Web Audio computes them); returns left and right.
  std::pair<std::vector<float>, std::vector<float>> render(std::size_t frames) {
    engine->commit();
    std::vector<float> inter(2 * frames);
    engine->graph().render(inter.data(), frames);
    std::vector<float> l(frames), r(frames);
    for (std::size_t i = 0; i < frames; ++i) {
      l[i] = inter[2 * i];
      r[i] = inter[2 * i + 1];
    }
    return {l, r};
  }
  void add_buffer(std::uint32_t id, std::vector<std::vector<float>> channels, double rate = 44100) {
    auto b = std::make_shared<AudioBuffer>();
    b->sample_rate = rate;
    b->channels = std::move(channels);
    engine->add_buffer(id, b);
  }
};

}  // namespace sonitap::audio::testing
