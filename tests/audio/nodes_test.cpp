#include <fftw3.h>
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "audio/graph/panner_node.hpp"
#include "test_util.hpp"

namespace sonitap::audio {
namespace {

using testing::Rig;

TEST(StereoPanner, EqualPowerGainsForMonoAndStereoInput) {
  struct Case {
    float pan;
    int channels;
    float left, right;
  };
  const Case cases[] = {
      {-1.0f, 1, 1.0f, 0.0f},          {0.0f, 1, 0.70710678f, 0.70710678f}, {0.5f, 1, 0.38268343f, 0.92387953f},
      {-0.8f, 1, 0.98768834f, 0.15643447f}, {1.0f, 1, 0.0f, 1.0f},
      {0.0f, 2, 0.0f, 1.0f},  // stereo at the centre passes both sides unchanged
      {-0.5f, 2, 0.70710678f, 0.70710678f}, {0.5f, 2, 0.70710678f, 0.70710678f},
  };
  for (const Case& c : cases) {
    const auto g = StereoPannerNode::gains(c.pan, c.channels);
    EXPECT_NEAR(g.left, c.left, 1e-6) << c.pan << "/" << c.channels;
    EXPECT_NEAR(g.right, c.right, 1e-6) << c.pan << "/" << c.channels;
  }
}

TEST(StereoPanner, RendersThePanLawThroughTheGraph) {
  struct Case {
    float pan;
    bool stereo;
    float left, right;  // output for an input of L = 1 (and R = 0.5 when stereo)
  };
  const Case cases[] = {
      {-0.8f, false, 0.98768834f, 0.15643447f},
      {0.4f, false, 0.4539905f, 0.8910065f},
      {-0.5f, true, 1.0f + 0.5f * 0.70710678f, 0.5f * 0.70710678f},
      {0.5f, true, 0.70710678f, 0.5f + 0.70710678f},
  };
  for (const Case& c : cases) {
    Rig rig;
    std::vector<std::vector<float>> data{std::vector<float>(512, 1.0f)};
    if (c.stereo) data.push_back(std::vector<float>(512, 0.5f));
    rig.add_buffer(1, data);
    auto& e = *rig.engine;
    e.create(10, NodeKind::BufferSource);
    e.create(11, NodeKind::Panner);
    e.set_buffer(10, 1);
    e.automate(11, ParamId::Pan, AutomationType::SetValue, c.pan, 0);
    e.connect(10, 11);
    e.connect(11, HostAudioEngine::kDestination);
    e.start(10, 0, 0, INFINITY);
    auto [l, r] = rig.render(256);
    EXPECT_NEAR(l[100], c.left, 1e-5) << c.pan;
    EXPECT_NEAR(r[100], c.right, 1e-5) << c.pan;
  }
}

TEST(BufferSource, RateScalesLengthAndPitch) {
  const std::size_t n = 4447;
  const auto tone = testing::sine(441, 44100, n);
  for (double rate : {0.5, 0.93, 1.0, 1.15, 2.0, 4.0}) {
    SCOPED_TRACE(rate);
    Rig rig;
    rig.add_buffer(1, {tone});
    auto& e = *rig.engine;
    e.create(10, NodeKind::BufferSource);
    e.set_buffer(10, 1);
    e.automate(10, ParamId::PlaybackRate, AutomationType::SetValue, static_cast<float>(rate), 0);
    e.connect(10, HostAudioEngine::kDestination);
    e.start(10, 0, 0, INFINITY);
    auto [l, r] = rig.render(20000);
    std::size_t last = 0;
    for (std::size_t i = 0; i < l.size(); ++i)
      if (l[i] != 0.0f) last = i;
    EXPECT_NEAR(double(last + 1), std::ceil(n / rate), 1.0);
    EXPECT_NEAR(testing::measured_frequency(l, 44100, 0, last - 20), 441 * rate, 441 * rate * 0.002);
    // Band-limited interpolation keeps the level of an in-band tone.
    float peak = 0;
    for (std::size_t i = 50; i + 50 < last; ++i) peak = std::max(peak, std::fabs(l[i]));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
  }
}

TEST(BufferSource, UnitRatePlaysTheSamplesUnchangedAndStartStopAreFrameAccurate) {
  Rig rig;
  rig.add_buffer(1, {testing::sine(1000, 44100, 2000)});
  auto& e = *rig.engine;
  e.create(10, NodeKind::BufferSource);
  e.set_buffer(10, 1);
  e.connect(10, HostAudioEngine::kDestination);
  e.start(10, 0.01, 0, INFINITY);  // frame 441
  e.stop(10, 0.02);                // frame 882
  auto [l, r] = rig.render(2048);
  const auto tone = testing::sine(1000, 44100, 2000);
  for (std::size_t i = 0; i < 441; ++i) ASSERT_EQ(l[i], 0.0f) << i;
  for (std::size_t i = 441; i < 882; ++i) ASSERT_EQ(l[i], tone[i - 441]) << i;
  for (std::size_t i = 882; i < l.size(); ++i) ASSERT_EQ(l[i], 0.0f) << i;
  EXPECT_EQ(l, r);  // mono reaches both sides
}

TEST(BufferSource, ALoopRepeatsTheWholeBufferWithoutAGapUntilStopped) {
  // 441 Hz over exactly 1000 frames: ten whole periods, so the loop joins seamlessly.
  const auto period = testing::sine(441, 44100, 1000);
  for (double rate : {1.0, 1.5}) {
    SCOPED_TRACE(rate);
    Rig rig;
    rig.add_buffer(1, {period});
    auto& e = *rig.engine;
    e.create(10, NodeKind::BufferSource);
    e.set_buffer(10, 1);
    e.set_loop(10, true);
    e.automate(10, ParamId::PlaybackRate, AutomationType::SetValue, static_cast<float>(rate), 0);
    e.connect(10, HostAudioEngine::kDestination);
    e.start(10, 0, 0, 0.01);  // a duration does not end a loop
    e.stop(10, 0.2);          // frame 8820
    auto [l, r] = rig.render(10240);
    if (rate == 1.0) {
      for (std::size_t i = 0; i < 8820; ++i) ASSERT_EQ(l[i], period[i % 1000]) << i;
    }
    EXPECT_NEAR(testing::measured_frequency(l, 44100, 0, 8800), 441 * rate, 441 * rate * 0.002);
    // No gap and no click at the joins: the level stays that of the tone throughout.
    float peak = 0, step = 0;
    for (std::size_t i = 1; i < 8820; ++i) {
      peak = std::max(peak, std::fabs(l[i]));
      step = std::max(step, std::fabs(l[i] - l[i - 1]));
    }
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_LT(step, 0.5f * 2 * 3.1416f * 441 * rate / 44100 * 1.05f);
    for (std::size_t i = 8820; i < l.size(); ++i) ASSERT_EQ(l[i], 0.0f) << i;
  }
}

TEST(Mixer, VoicesSumWithoutALimitAndEndedVoicesAreReclaimed) {
  Rig rig;
  rig.add_buffer(1, {std::vector<float>(300, 0.01f)});
  auto& e = *rig.engine;
  e.create(2, NodeKind::Gain);  // the master
  e.connect(2, HostAudioEngine::kDestination);
  rig.render(128);
  const std::size_t baseline = e.graph().live_nodes();
  for (std::uint32_t v = 0; v < 50; ++v) {
    const std::uint32_t src = 100 + 2 * v, pan = src + 1;
    e.create(src, NodeKind::BufferSource);
    e.create(pan, NodeKind::Panner);
    e.set_buffer(src, 1);
    e.connect(src, pan);
    e.connect(pan, 2);
    e.start(src, 0, 0, INFINITY);
    e.release(src);  // the page let go at once, as it does after start()
    e.release(pan);
  }
  auto [l, r] = rig.render(256);
  EXPECT_NEAR(l[10], 50 * 0.01f * 0.70710678f, 1e-4);
  EXPECT_NEAR(r[10], 50 * 0.01f * 0.70710678f, 1e-4);
  rig.render(256);  // the voices end at frame 300
  EXPECT_EQ(e.graph().live_nodes(), baseline);
  EXPECT_EQ(e.node_count(), 1u);
}

TEST(Oscillator, FrequencyLevelAndStopTime) {
  struct Case {
    Waveform type;
    float freq;
  };
  const Case cases[] = {{Waveform::Square, 300}, {Waveform::Square, 800}, {Waveform::Square, 1200},
                        {Waveform::Triangle, 1450}, {Waveform::Triangle, 1250}, {Waveform::Sine, 440}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.freq);
    Rig rig;
    auto& e = *rig.engine;
    e.create(10, NodeKind::Oscillator);
    e.set_waveform(10, c.type);
    e.automate(10, ParamId::Frequency, AutomationType::SetValue, c.freq, 0);
    e.connect(10, HostAudioEngine::kDestination);
    e.start(10, 0, 0, INFINITY);
    e.stop(10, 0.1);  // frame 4410
    auto [l, r] = rig.render(8192);
    EXPECT_NEAR(testing::measured_frequency(l, 44100, 0, 4410), c.freq, c.freq * 0.002);
    float peak = 0;
    for (std::size_t i = 0; i < 4410; ++i) peak = std::max(peak, std::fabs(l[i]));
    EXPECT_GT(peak, 0.8f);
    EXPECT_LT(peak, 1.05f);
    for (std::size_t i = 4410; i < l.size(); ++i) ASSERT_EQ(l[i], 0.0f) << i;
  }
}

TEST(Oscillator, SquareWaveDoesNotAlias) {
  // A square at a bin-centred 200 × 44100/8192 Hz: every true harmonic falls on a multiple
  // of bin 200, while folded-back harmonics would land between them.
  constexpr int n = 8192;
  const float freq = 200.0f * 44100 / n;
  Rig rig;
  auto& e = *rig.engine;
  e.create(10, NodeKind::Oscillator);
  e.set_waveform(10, Waveform::Square);
  e.automate(10, ParamId::Frequency, AutomationType::SetValue, freq, 0);
  e.connect(10, HostAudioEngine::kDestination);
  e.start(10, 0, 0, INFINITY);
  auto [l, r] = rig.render(n);

  std::vector<float> in(n);
  for (int i = 0; i < n; ++i) in[i] = l[i] * static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / n));
  std::vector<fftwf_complex> spec(n / 2 + 1);
  fftwf_plan plan = fftwf_plan_dft_r2c_1d(n, in.data(), spec.data(), FFTW_ESTIMATE);
  fftwf_execute(plan);
  fftwf_destroy_plan(plan);
  auto mag = [&](int k) { return std::hypot(spec[k][0], spec[k][1]); };
  const float fundamental = mag(200);
  float worst = 0;
  for (int k = 3; k <= n / 2; ++k) {
    const int near = k % 200;
    if (near <= 2 || near >= 198) continue;  // a harmonic and its window skirt
    worst = std::max(worst, mag(k));
  }
  EXPECT_LT(20 * std::log10(worst / fundamental), -60.0);
}

}  // namespace
}  // namespace sonitap::audio
