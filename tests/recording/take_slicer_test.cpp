// Cutting a take of someone typing into per-key sounds: onsets found near the listener's
// times, takes kept and ranked, loudness evened out, cuts without clicks.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>

#include "recording/slice_quality.hpp"
#include "recording/take_slicer.hpp"
#include "take_fixture.hpp"

namespace sonitap::recording {
namespace {

using testing::Hit;
using testing::make_take;

constexpr double kRate = 48000;
constexpr double kOnsetTolerance = 0.002;  // s
constexpr double kNoClickDb = -20;  // the flux at a cut, against the onset's

struct SliceCase {
  const char* name;
  float noise_rms;
  std::vector<Hit> hits;
  // Per key: how many press and release takes are kept.
  std::map<std::string, std::pair<std::size_t, std::size_t>> kept;

  friend void PrintTo(const SliceCase& c, std::ostream* os) { *os << c.name; }
};

Hit press(const char* key, double t, float amp = 0.3f, double delay = 0.004) { return {key, true, t, delay, amp}; }
Hit release(const char* key, double t, float amp = 0.1f, double delay = 0.003) { return {key, false, t, delay, amp}; }

// Three keys typed one after another, each pressed and released once.
std::vector<Hit> three_keys() {
  return {press("KeyA", 0.3), release("KeyA", 0.42), press("KeyS", 0.8), release("KeyS", 0.9),
          press("Space", 1.3, 0.5f), release("Space", 1.45, 0.2f)};
}

class SliceTakeTest : public ::testing::TestWithParam<SliceCase> {};

TEST_P(SliceTakeTest, FindsEachSoundWhereItStarts) {
  const SliceCase& c = GetParam();
  const auto take = make_take(c.hits, 3, c.noise_rms, kRate);
  const auto keys = slice_take(take.audio, take.events, take.floor);

  std::map<std::string, const KeyTakes*> by_key;
  for (const KeyTakes& k : keys) by_key[k.key] = &k;
  ASSERT_EQ(by_key.size(), c.kept.size());
  for (const auto& [key, counts] : c.kept) {
    ASSERT_TRUE(by_key.count(key)) << key;
    const KeyTakes& k = *by_key[key];
    EXPECT_EQ(k.presses.size(), counts.first) << key;
    EXPECT_EQ(k.releases.size(), counts.second) << key;
    // Every kept slice begins at one of the key's real sounds (of its direction).
    for (bool is_press : {true, false}) {
      for (const Slice& s : is_press ? k.presses : k.releases) {
        double nearest = 1e9;
        for (const Hit& h : c.hits)
          if (h.key == key && h.press == is_press && h.amplitude > 0)
            nearest = std::min(nearest, std::fabs(static_cast<double>(s.onset) / kRate - h.onset()));
        EXPECT_LE(nearest, kOnsetTolerance) << key << (is_press ? " press" : " release");
        EXPECT_LT(s.start, s.onset);
        EXPECT_GT(s.end, s.onset + static_cast<std::size_t>(0.005 * kRate)) << "the sound is kept, not only its start";
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SliceTakeTest,
    ::testing::Values(
        SliceCase{"QuietRoom", 0.0003f, three_keys(), {{"KeyA", {1, 1}}, {"KeyS", {1, 1}}, {"Space", {1, 1}}}},
        SliceCase{"NoisyRoom", 0.01f, three_keys(), {{"KeyA", {1, 1}}, {"KeyS", {1, 1}}, {"Space", {1, 1}}}},
        SliceCase{"DigitalSilence", 0, three_keys(), {{"KeyA", {1, 1}}, {"KeyS", {1, 1}}, {"Space", {1, 1}}}},
        // The sound comes before the event on some keyboards, or late on others.
        SliceCase{"SoundBeforeOrLongAfterTheEvent",
                  0.001f,
                  {press("KeyA", 0.3, 0.3f, -0.006), release("KeyA", 0.5), press("KeyB", 0.9, 0.3f, 0.06),
                   release("KeyB", 1.1)},
                  {{"KeyA", {1, 1}}, {"KeyB", {1, 1}}}},
        // Struck twice in quick succession: both strikes are takes.
        SliceCase{"DoubleStrike",
                  0.001f,
                  {press("KeyD", 0.3), release("KeyD", 0.34), press("KeyD", 0.39), release("KeyD", 0.45)},
                  {{"KeyD", {2, 2}}}},
        SliceCase{"ReleaseLouderThanPress",
                  0.001f,
                  {press("Enter", 0.3, 0.1f), release("Enter", 0.4, 0.4f), press("Enter", 0.9, 0.12f),
                   release("Enter", 1.0, 0.35f)},
                  {{"Enter", {2, 2}}}},
        // Auto-repeat sends presses without sound while the key is held: one press, one release.
        SliceCase{"KeyHeldWithRepeats",
                  0.001f,
                  {press("KeyJ", 0.3), press("KeyJ", 0.8, 0), press("KeyJ", 0.833, 0), press("KeyJ", 0.866, 0),
                   release("KeyJ", 1.2)},
                  {{"KeyJ", {1, 1}}}},
        // A key that makes no sound gives nothing; a release never seen going down is passed over.
        SliceCase{"SilentKeyAndStrayRelease",
                  0.001f,
                  {release("KeyQ", 0.2), press("KeyW", 0.5, 0), release("KeyW", 0.6, 0), press("KeyE", 1.0),
                   release("KeyE", 1.1)},
                  {{"KeyE", {1, 1}}}},
        // Pressed five times: the best three presses are its variants.
        SliceCase{"ManyTakesKeepTheBest",
                  0.001f,
                  {press("KeyF", 0.2), release("KeyF", 0.3), press("KeyF", 0.6), release("KeyF", 0.7),
                   press("KeyF", 1.0), release("KeyF", 1.1), press("KeyF", 1.4), release("KeyF", 1.5),
                   press("KeyF", 1.8), release("KeyF", 1.9)},
                  {{"KeyF", {3, 3}}}},
        SliceCase{"MouseButtons",
                  0.001f,
                  {press("MouseLeft", 0.3), release("MouseLeft", 0.4), press("MouseRight", 0.8),
                   release("MouseRight", 0.9)},
                  {{"MouseLeft", {1, 1}}, {"MouseRight", {1, 1}}}}),
    [](const auto& info) { return std::string(info.param.name); });

// The slice as it will play: loudness matched, nothing over the limit, silent at both cuts.
TEST(SliceTake, EvensOutLoudnessAndCutsCleanly) {
  std::vector<Hit> hits;
  const float amps[] = {0.05f, 0.2f, 0.6f, 0.12f};
  const char* names[] = {"KeyA", "KeyB", "KeyC", "KeyD"};
  for (int i = 0; i < 4; ++i) {
    hits.push_back(press(names[i], 0.3 + i * 0.4, amps[i]));
    hits.push_back(release(names[i], 0.45 + i * 0.4, amps[i] / 3));
  }
  const auto take = make_take(hits, 2.5, 0.001f, kRate);
  const SliceSettings settings;
  const auto keys = slice_take(take.audio, take.events, take.floor, settings);
  ASSERT_EQ(keys.size(), 4u);
  auto sounds = cut_sounds(take.audio, keys, settings);
  match_loudness(sounds, kRate, settings);
  std::vector<double> levels;
  for (const KeySounds& k : sounds) {
    ASSERT_EQ(k.presses.size(), 1u);
    const auto& out = k.presses.front().samples;
    const std::size_t onset = k.presses.front().onset;
    levels.push_back(slice_loudness_db(std::span(out).subspan(onset), kRate));
    const float peak = std::ranges::max(out, {}, [](float v) { return std::fabs(v); });
    EXPECT_LE(std::fabs(peak), settings.peak_limit + 1e-4);
    // Both ends start and finish at silence: no step at a cut, no click where it stops.
    EXPECT_LT(std::fabs(out.front()), 0.01f * std::fabs(peak)) << k.key;
    EXPECT_LT(std::fabs(out.back()), 0.01f * std::fabs(peak)) << k.key;
    const SliceQuality q = measure_slice(out, onset, kRate);
    EXPECT_EQ(q.clipped, 0u);
    EXPECT_LT(q.end_flux_db, kNoClickDb) << k.key;
  }
  const auto [low, high] = std::ranges::minmax(levels);
  EXPECT_LE(high - low, 2.0) << "loudness spread across keys in dB";
  // The same measure hears a cut made in the middle of a sound without a fade.
  const Slice& first = keys[0].presses.front();
  const std::vector<float> hard(take.audio.samples.begin() + static_cast<std::ptrdiff_t>(first.start),
                                take.audio.samples.begin() + static_cast<std::ptrdiff_t>(first.onset + 200));
  EXPECT_GT(measure_slice(hard, first.onset - first.start, kRate).end_flux_db, kNoClickDb);
}

TEST(SliceTake, ClippedTakesGiveWayToCleanOnes) {
  const auto take = make_take({press("KeyA", 0.3, 2.5f), release("KeyA", 0.4), press("KeyA", 0.8), release("KeyA", 0.9),
                               press("KeyB", 1.3, 2.5f), release("KeyB", 1.4)},
                              2, 0.001f, kRate);
  const auto keys = slice_take(take.audio, take.events, take.floor);
  ASSERT_EQ(keys.size(), 2u);
  ASSERT_EQ(keys[0].presses.size(), 1u);
  EXPECT_FALSE(keys[0].presses[0].clipped);
  EXPECT_NEAR(static_cast<double>(keys[0].presses[0].onset) / kRate, 0.804, kOnsetTolerance);
  ASSERT_EQ(keys[1].presses.size(), 1u) << "a key's only take is kept, clipped or not";
  EXPECT_TRUE(keys[1].presses[0].clipped);
}

TEST(SliceTake, StereoIsMixedDownAndNothingIsCutFromNothing) {
  const std::vector<float> stereo{0.5f, -0.5f, 1.0f, 0.0f};
  EXPECT_EQ(mix_down(stereo, 2, 48000).samples, (std::vector<float>{0.0f, 0.5f}));
  EXPECT_TRUE(slice_take({}, std::vector<TakeEvent>{{"KeyA", true, 0.1}}, {}).empty());
  const auto silence = make_take({press("KeyA", 0.3, 0)}, 1, 0.001f, kRate);
  EXPECT_TRUE(slice_take(silence.audio, silence.events, silence.floor).empty());
}

}  // namespace
}  // namespace sonitap::recording
