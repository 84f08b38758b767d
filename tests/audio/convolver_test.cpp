#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "audio/fft_convolver.hpp"
#include "test_util.hpp"

namespace sonitap::audio {
namespace {

using testing::Rig;

AudioBuffer impulses(std::size_t length, double rate, std::vector<std::pair<int, std::size_t>> at) {
  AudioBuffer b = AudioBuffer::silent(2, length, rate);
  for (auto [channel, frame] : at) b.channels[channel][frame] = 1.0f;
  return b;
}

TEST(Convolver, NormalizationScaleMatchesTheWebAudioFormula) {
  struct Case {
    const char* name;
    AudioBuffer ir;
    float expected;
  };
  AudioBuffer flat = AudioBuffer::silent(1, 100, 44100);
  std::fill(flat.channels[0].begin(), flat.channels[0].end(), 0.5f);
  const Case cases[] = {
      {"two impulses in 2 x 1000 frames", impulses(1000, 44100, {{0, 0}, {1, 10}}), 0.00125f / std::sqrt(2.0f / 2000.0f)},
      {"constant 0.5: RMS 0.5", flat, 0.00125f / 0.5f},
      {"silence falls back to the minimum power", AudioBuffer::silent(2, 64, 44100), 0.00125f / 0.000125f},
      {"48 kHz response is calibrated to 44.1 kHz", impulses(1000, 48000, {{0, 0}, {1, 10}}),
       0.00125f / std::sqrt(2.0f / 2000.0f) * 44100.0f / 48000.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(convolver_normalization_scale(c.ir), c.expected, c.expected * 1e-5) << c.name;
}

TEST(Convolver, PartitionedConvolutionEqualsDirectConvolutionWithoutDelay) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  AudioBuffer ir = AudioBuffer::silent(2, 1000, 44100);  // several partitions, last one partial
  for (auto& ch : ir.channels)
    for (float& s : ch) s = u(rng);
  constexpr int kSteps = 14;
  std::vector<float> in[2];
  for (auto& ch : in) {
    ch.assign(kSteps * kQuantum, 0.0f);
    for (int i = 0; i < 5 * kQuantum; ++i) ch[i] = u(rng);  // then silence: the tail
  }

  FftConvolver conv(ir, 1.0f);
  std::vector<float> out[2];
  for (int step = 0; step < kSteps; ++step) {
    Bus bin, bout;
    bin.silent = false;
    bin.channels = 2;
    for (int c = 0; c < 2; ++c) std::copy_n(in[c].begin() + step * kQuantum, kQuantum, bin.data[c]);
    conv.process(bin, bout);
    for (int c = 0; c < 2; ++c) out[c].insert(out[c].end(), bout.data[c], bout.data[c] + kQuantum);
  }
  for (int c = 0; c < 2; ++c) {
    for (int n = 0; n < kSteps * kQuantum; n += 37) {
      double expected = 0;
      for (int k = 0; k < 1000 && k <= n; ++k) expected += double(ir.channels[c][k]) * in[c][n - k];
      ASSERT_NEAR(out[c][n], expected, 1e-3) << "channel " << c << " frame " << n;
    }
  }
}

TEST(Convolver, NodeAppliesNormalizationAndPlacesEachChannelsResponse) {
  for (bool normalize : {true, false}) {
    SCOPED_TRACE(normalize);
    Rig rig;
    auto ir = std::make_shared<AudioBuffer>(impulses(1000, 44100, {{0, 0}, {1, 10}}));
    rig.engine->add_buffer(1, ir);
    std::vector<float> click(64, 0.0f);
    click[0] = 1.0f;
    rig.add_buffer(2, {click});
    auto& e = *rig.engine;
    e.create(10, NodeKind::Convolver);
    e.set_normalize(10, normalize);
    e.set_buffer(10, 1);
    e.create(11, NodeKind::BufferSource);
    e.set_buffer(11, 2);
    e.connect(11, 10);
    e.connect(10, AudioEngine::kDestination);
    e.start(11, 0, 0, INFINITY);
    auto [l, r] = rig.render(4096);
    const float g = normalize ? 0.00125f / std::sqrt(2.0f / 2000.0f) : 1.0f;
    EXPECT_NEAR(l[0], g, 1e-5);
    EXPECT_NEAR(r[10], g, 1e-5);
    EXPECT_NEAR(r[0], 0.0f, 1e-5);
    EXPECT_NEAR(l[10], 0.0f, 1e-5);
    // After the response has passed the convolver rests: exact silence.
    for (std::size_t i = 1500; i < l.size(); ++i) ASSERT_EQ(l[i], 0.0f) << i;
  }
}

}  // namespace
}  // namespace sonitap::audio
