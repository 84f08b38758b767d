#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>

#include "audio/graph/fft_convolver.hpp"
#include "audio/graph/silence_skipping.hpp"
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
    e.connect(10, HostAudioEngine::kDestination);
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


// A sound, silence longer than the reverb's response, another sound: with the work skipped in
// silence (resting reverb, idle gains, no voice loop, zeros not rewritten) the output is
// bit-identical to rendering every step in full, and the tail is never cut while it rings.
TEST(Convolver, SkippingSilenceLeavesTheOutputBitIdentical) {
  auto render = [](bool skip) {
    silence_skipping().store(skip);
    Rig rig;
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> u(-1, 1);
    AudioBuffer ir = AudioBuffer::silent(2, 3000, 44100);  // not a multiple of the step
    for (auto& ch : ir.channels)
      for (std::size_t i = 0; i < ch.size(); ++i) ch[i] = u(rng) * float(1.0 - i / 3000.0);
    rig.engine->add_buffer(1, std::make_shared<AudioBuffer>(std::move(ir)));
    std::vector<float> burst(300);
    for (float& v : burst) v = 0.5f * u(rng);
    rig.add_buffer(2, {burst});
    auto& e = *rig.engine;
    e.create(10, NodeKind::Gain);
    e.create(12, NodeKind::Convolver);
    e.set_buffer(12, 1);
    e.connect(10, 12);
    e.connect(12, HostAudioEngine::kDestination);
    e.connect(10, HostAudioEngine::kDestination);
    // Two presses through panners, the second long after the first's tail.
    for (auto [src, at] : {std::pair{20u, 0.0}, std::pair{22u, 0.3}}) {
      e.create(src, NodeKind::BufferSource);
      e.set_buffer(src, 2);
      e.create(src + 1, NodeKind::Panner);
      e.automate(src + 1, ParamId::Pan, AutomationType::SetValue, -0.4f, 0);
      e.connect(src, src + 1);
      e.connect(src + 1, 10);
      e.start(src, at, 0, INFINITY);
    }
    auto out = rig.render(44100 / 2);
    silence_skipping().store(true);
    return out;
  };
  const auto [l_full, r_full] = render(false);
  const auto [l_skip, r_skip] = render(true);
  ASSERT_EQ(l_full.size(), l_skip.size());
  for (std::size_t i = 0; i < l_full.size(); ++i) {
    ASSERT_EQ(std::memcmp(&l_full[i], &l_skip[i], sizeof(float)), 0) << "left " << i;
    ASSERT_EQ(std::memcmp(&r_full[i], &r_skip[i], sizeof(float)), 0) << "right " << i;
  }
  // The tail rang to the end of the response (300 + 3000 frames) and was heard there.
  float late = 0;
  for (std::size_t i = 3000; i < 3299; ++i) late = std::max(late, std::fabs(l_skip[i]));
  EXPECT_GT(late, 0.0f);
  // The second press is heard too, 0.3 s in.
  float second = 0;
  for (std::size_t i = 13230; i < 13530; ++i) second = std::max(second, std::fabs(l_skip[i]));
  EXPECT_GT(second, 0.0f);
}

}  // namespace
}  // namespace sonitap::audio
