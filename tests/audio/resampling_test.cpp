#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>
#include <tuple>
#include <vector>

#include "test_util.hpp"

namespace sonitap::audio {
namespace {

using testing::Rig;
using testing::sine;

constexpr double kSampleRate = 44100;
// 0.1 s holding whole periods of both tones, so a loop of it joins seamlessly.
constexpr std::size_t kFrames = 4410;
constexpr double kLeftHz = 450, kRightHz = 2000;

double tone(double hz, double position) {
  return 0.5 * std::sin(2 * std::numbers::pi * hz * position / kSampleRate);
}

// Signal-to-error ratio in dB of `got` against `want`.
double snr_db(const std::vector<double>& want, const std::vector<float>& got) {
  double signal = 0, error = 0;
  for (std::size_t i = 0; i < want.size(); ++i) {
    signal += want[i] * want[i];
    error += (got[i] - want[i]) * (got[i] - want[i]);
  }
  return 10 * std::log10(signal / error);
}

struct Playback {
  double rate;
  bool loop = false;
  double offset_frames = 0;
  std::optional<double> rate_from_frame_2048 = std::nullopt;  // a second rate, set while playing
};

struct Rendered {
  std::vector<float> left, right;
  std::vector<double> positions;  // of each output frame in the buffer
};

// The stereo tone buffer (450 Hz left, 2 kHz right) played as `p` says.
Rendered play(const Playback& p, std::size_t frames) {
  Rig rig;
  rig.add_buffer(1, {sine(kLeftHz, kSampleRate, kFrames), sine(kRightHz, kSampleRate, kFrames)});
  auto& e = *rig.engine;
  e.create(10, NodeKind::BufferSource);
  e.set_buffer(10, 1);
  e.set_loop(10, p.loop);
  e.automate(10, ParamId::PlaybackRate, AutomationType::SetValue, static_cast<float>(p.rate), 0);
  if (p.rate_from_frame_2048)
    e.automate(10, ParamId::PlaybackRate, AutomationType::SetValue, static_cast<float>(*p.rate_from_frame_2048),
               2048 / kSampleRate);
  e.connect(10, HostAudioEngine::kDestination);
  e.start(10, 0, p.offset_frames / kSampleRate, INFINITY);
  Rendered out;
  std::tie(out.left, out.right) = rig.render(frames);
  // The rate is a float parameter, applied a whole render step at a time.
  double position = p.offset_frames;
  for (std::size_t i = 0; i < frames; ++i) {
    out.positions.push_back(position);
    const double rate = p.rate_from_frame_2048 && i >= 2048 ? *p.rate_from_frame_2048 : p.rate;
    position += double(static_cast<float>(rate));
  }
  return out;
}

TEST(Resampling, PitchedTonesComeOutAsTheToneResampledInBothChannels) {
  const std::vector<Playback> cases = {
      // Lowered pitch, the unit rate from between two frames, raised pitch.
      {0.5}, {0.94}, {0.97}, {1.0, false, 0.25}, {1.01}, {1.03}, {1.06}, {1.5}, {1.9}, {2.5},
      // Looping, through the joins.
      {0.97, true}, {1.03, true}, {1.5, true}, {1.0, true, 0.25}, {2.5, true},
      // The rate changed while playing.
      {1.03, false, 0, 1.3}, {0.97, true, 0, 1.06},
  };
  for (const Playback& p : cases) {
    SCOPED_TRACE(::testing::PrintToString(p.rate) + (p.loop ? " looped" : "") +
                 (p.rate_from_frame_2048 ? " then " + ::testing::PrintToString(*p.rate_from_frame_2048) : ""));
    const Rendered out = play(p, 8192);
    // Away from a one-shot buffer's ends, where the kernel runs out of frames.
    std::vector<double> want_left, want_right;
    std::vector<float> got_left, got_right;
    for (std::size_t i = 0; i < out.positions.size(); ++i) {
      const double x = out.positions[i];
      if (!p.loop && (x < 40 || x > double(kFrames) - 40)) continue;
      want_left.push_back(tone(kLeftHz, x));
      want_right.push_back(tone(kRightHz, x));
      got_left.push_back(out.left[i]);
      got_right.push_back(out.right[i]);
    }
    ASSERT_GT(want_left.size(), 1000u);
    // The kernel itself comes within about 80 dB of the exact tone.
    EXPECT_GT(snr_db(want_left, got_left), 70);
    EXPECT_GT(snr_db(want_right, got_right), 70);
  }
}

// The output's Nyquist frequency in the buffer's terms is 22050 Hz / rate. A tone a third
// above it would fold back into the audible band at full level; it is filtered out instead,
// whatever the rate was before. A tone at half of it keeps its level.
TEST(Resampling, RaisedPitchFiltersWhatWouldFoldBack) {
  struct Change {
    double from, to;
  };
  for (const Change rate : {Change{1.0, 1.5}, Change{1.03, 1.9}, Change{0.97, 2.5}, Change{1.5, 4.0}}) {
    for (double share_of_nyquist : {1.35, 0.5}) {
      const double hz = kSampleRate / 2 / rate.to * share_of_nyquist;
      SCOPED_TRACE(::testing::PrintToString(rate.to) + " x " + ::testing::PrintToString(hz) + " Hz");
      Rig rig;
      rig.add_buffer(1, {sine(hz, kSampleRate, 44100)});
      auto& e = *rig.engine;
      e.create(10, NodeKind::BufferSource);
      e.set_buffer(10, 1);
      const auto set_rate = [&](double value, double delay) {
        e.automate(10, ParamId::PlaybackRate, AutomationType::SetValue, static_cast<float>(value), delay);
      };
      set_rate(rate.from, 0);
      set_rate(rate.to, 2048 / kSampleRate);
      e.connect(10, HostAudioEngine::kDestination);
      e.start(10, 0, 0, INFINITY);
      auto [l, r] = rig.render(2048 + 4096);
      const std::size_t from = 2048 + 100;  // the kernel's reach past the change
      double power = 0;
      for (std::size_t i = from; i < l.size(); ++i) power += double(l[i]) * l[i];
      const double level_db = 10 * std::log10(power / double(l.size() - from) / 0.125);  // the tone's is 0.125
      if (share_of_nyquist > 1)
        EXPECT_LT(level_db, -60);
      else
        EXPECT_NEAR(level_db, 0, 0.01);
    }
  }
}

}  // namespace
}  // namespace sonitap::audio
