#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "audio/graph/limiter.hpp"
#include "test_util.hpp"

namespace sonitap::audio {
namespace {

constexpr float T = Limiter::kThreshold;

// Interleaved stereo: `left(i)` on the left, `right(i)` on the right.
template <class L, class R>
std::vector<float> stereo(std::size_t frames, L left, R right) {
  std::vector<float> v(2 * frames);
  for (std::size_t i = 0; i < frames; ++i) {
    v[2 * i] = left(i);
    v[2 * i + 1] = right(i);
  }
  return v;
}

std::vector<float> limited(std::vector<float> v, Limiter& lim, std::size_t block = 128) {
  for (std::size_t f = 0; f < v.size() / 2; f += block) lim.process(v.data() + 2 * f, std::min(block, v.size() / 2 - f));
  return v;
}

TEST(Limiter, KneeFollowsReferenceCurveAndNeverPassesFullScale) {
  const std::pair<float, float> reference[] = {
      {0.0f, 0.0f},       {0.5f, 0.5f},       {T, T},           {0.95f, 0.9448815f},
      {1.0f, 0.9740736f}, {1.2f, 0.9992587f}, {1.5f, 0.999997f}, {4.0f, 1.0f},
  };
  for (auto [in, out] : reference) EXPECT_NEAR(Limiter::knee(in), out, 2e-6) << in;
  // Continuous, rising and never steeper than the identity, from silence to far past full scale.
  float prev_x = 0, prev = 0;
  for (int i = 1; i < 80000; ++i) {
    const float x = i * 1e-4f;
    const float y = Limiter::knee(x);
    ASSERT_LE(y, 1.0f) << x;
    ASSERT_GE(y, prev) << x;
    ASSERT_LE(y - prev, (x - prev_x) * 1.0001f) << x;
    prev_x = x;
    prev = y;
  }
  EXPECT_EQ(Limiter::knee(1e30f), 1.0f);
}

TEST(Limiter, SignalsBelowTheThresholdPassBitIdentical) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-T, T);
  auto in = stereo(44100, [&](std::size_t) { return u(rng); }, [&](std::size_t) { return u(rng); });
  in[1000] = T;  // the threshold itself still passes
  in[1001] = -T;
  Limiter lim(44100);
  const auto out = limited(in, lim, 100);
  ASSERT_EQ(std::memcmp(in.data(), out.data(), in.size() * sizeof(float)), 0);
  EXPECT_EQ(lim.gain(), 1.0f);
}

TEST(Limiter, LoudSumsAreLimitedSmoothlyWithoutClipping) {
  struct Case {
    float amplitude;
    double freq;
    float ripple;  // largest gain change over a cycle: the release between two peaks
  };
  for (const Case c : {Case{1.5f, 440, 1.02f}, Case{3.0f, 100, 1.06f}, Case{1.05f, 2000, 1.015f}}) {
    const auto tone = testing::sine(c.freq, 44100, 22050, c.amplitude);
    auto in = stereo(tone.size(), [&](std::size_t i) { return tone[i]; }, [&](std::size_t i) { return 0.5f * tone[i]; });
    Limiter lim(44100);
    const auto out = limited(in, lim);
    float peak = 0, g_min = 1, g_max = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      ASSERT_LE(std::fabs(out[i]), 1.0f) << i;
      peak = std::max(peak, std::fabs(out[i]));
      // A gain, not a waveshaper: each sample keeps its sign and scales with its side.
      if (i % 2 == 0 && i > 4410 && std::fabs(in[i]) > 0.1f) {
        const float g = out[i] / in[i];
        g_min = std::min(g_min, g);
        g_max = std::max(g_max, g);
        ASSERT_FLOAT_EQ(out[i + 1], 0.5f * out[i]) << i;
      }
    }
    // The peaks sit at the knee's level, and the gain barely moves over a cycle: no flat
    // tops and no pumping.
    EXPECT_NEAR(peak, Limiter::knee(c.amplitude), 1e-4) << c.amplitude;
    EXPECT_LT(g_max / g_min, c.ripple) << c.amplitude;
  }
}

TEST(Limiter, RisingLevelComesOutContinuousAndRecoveryEndsBitIdentical) {
  // A level that rises past full scale, holds, then drops back to a quiet tone.
  const std::size_t frames = 44100;
  const auto quiet = testing::sine(300, 44100, frames, 0.4f);
  auto level = [&](std::size_t i) {
    if (i < 4410) return 2.0f * float(i) / 4410;  // 0 .. 2 over 0.1 s
    if (i < 8820) return 2.0f;
    return quiet[i];
  };
  const auto in = stereo(frames, level, level);
  Limiter lim(44100);
  const auto out = limited(in, lim);
  for (std::size_t i = 1; i < 4410; ++i) {
    // A rising peak is limited at once, without look-ahead: exactly the knee of the level.
    ASSERT_FLOAT_EQ(out[2 * i], Limiter::knee(in[2 * i])) << i;
    ASSERT_LE(out[2 * i] - out[2 * i - 2], in[2 * i] - in[2 * i - 2] + 1e-6f) << i;
  }
  // The gain recovers gradually (no jump when the loud part ends) ...
  float prev_gain = out[2 * 8819] / in[2 * 8819];
  for (std::size_t i = 8820; i < 13230; ++i) {
    if (std::fabs(in[2 * i]) < 0.05f) continue;
    const float g = out[2 * i] / in[2 * i];
    ASSERT_GE(g, prev_gain - 1e-6f) << i;
    prev_gain = g;
  }
  // ... and within half a second the quiet tone passes untouched again.
  for (std::size_t i = 2 * 30000; i < in.size(); ++i) ASSERT_EQ(out[i], in[i]) << i;
}

TEST(Limiter, NonFiniteSamplesBecomeSilence) {
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  std::vector<float> v = {nan, 0.5f, inf, -inf, 0.25f, nan, 0.3f, 0.3f};
  Limiter lim(44100);
  lim.process(v.data(), 4);
  for (float s : v) {
    ASSERT_TRUE(std::isfinite(s));
    ASSERT_LE(std::fabs(s), 1.0f);
  }
  EXPECT_EQ(v[0], 0.0f);
  EXPECT_EQ(v[1], 0.5f);
}

TEST(Limiter, TheOutputStageLimitsTheGraphsSum) {
  // Fifty voices of 0.05 sum to 2.5 in the graph; the sound server gets at most full scale,
  // while a single quiet voice reaches it unchanged.
  testing::Rig rig;
  rig.add_buffer(1, {std::vector<float>(4096, 0.05f)});
  auto& e = *rig.engine;
  for (std::uint32_t v = 0; v < 50; ++v) {
    e.create(100 + v, NodeKind::BufferSource);
    e.set_buffer(100 + v, 1);
    e.connect(100 + v, HostAudioEngine::kDestination);
    e.start(100 + v, 0, 0, INFINITY);
  }
  e.commit();
  const auto loud = rig.output->pull(1024);
  for (float s : loud) ASSERT_LE(std::fabs(s), 1.0f);
  EXPECT_NEAR(loud[512], Limiter::knee(2.5f), 1e-6);

  testing::Rig quiet;
  quiet.add_buffer(1, {testing::sine(440, 44100, 4096, 0.8f)});
  quiet.engine->create(100, NodeKind::BufferSource);
  quiet.engine->set_buffer(100, 1);
  quiet.engine->connect(100, HostAudioEngine::kDestination);
  quiet.engine->start(100, 0, 0, INFINITY);
  quiet.engine->commit();
  const auto out = quiet.output->pull(2048);
  const auto ref = testing::sine(440, 44100, 2048, 0.8f);
  for (std::size_t i = 0; i < ref.size(); ++i) ASSERT_EQ(out[2 * i], ref[i]) << i;
}

}  // namespace
}  // namespace sonitap::audio
