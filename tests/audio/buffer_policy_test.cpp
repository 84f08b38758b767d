#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audio/output/buffer_policy.hpp"

namespace sonitap::audio {
namespace {

// One event of the output thread: frames rendered (sounding or silent), or an underrun.
struct Event {
  enum Kind { Sound, Silence, Underrun } kind;
  std::size_t frames = 0;
};
Event sound(std::size_t frames) { return {Event::Sound, frames}; }
Event silence(std::size_t frames) { return {Event::Silence, frames}; }
const Event underrun{Event::Underrun};

constexpr std::size_t kSecond = 44100;

TEST(BufferPolicy, GrowsOnlyForAudibleUnderrunsAndSettlesBackAfterQuiet) {
  struct Case {
    const char* what;
    std::vector<Event> events;
    std::size_t target;
    std::size_t audible;
  };
  const Case cases[] = {
      {"underruns in silence cost nothing", {silence(kSecond), underrun, underrun, silence(128), underrun}, 256, 0},
      {"an underrun right after sound grows one step", {silence(1000), sound(128), silence(200), underrun}, 384, 1},
      {"sound that ended before the queued data is not heard", {sound(128), silence(385), underrun}, 256, 0},
      {"growth stops at the soft cap", {sound(128), underrun, underrun, underrun}, 512, 3},
      {"isolated audible underruns never pass the soft cap",
       {sound(128), underrun, sound(128), underrun, sound(11 * kSecond), underrun, sound(11 * kSecond), underrun},
       512,
       4},
      {"repeated ones go past it, up to the maximum",
       {sound(128), underrun, underrun, underrun, underrun, underrun, underrun, underrun, underrun},
       1024,
       8},
      {"ten quiet seconds step down once", {sound(128), underrun, underrun, silence(10 * kSecond)}, 384, 2},
      {"a long quiet spell returns to the start and no lower",
       {sound(128), underrun, underrun, silence(10 * kSecond), sound(10 * kSecond), silence(30 * kSecond)},
       256,
       2},
      {"an audible underrun restarts the quiet spell",
       {sound(128), underrun, sound(9 * kSecond), underrun, sound(9 * kSecond)},
       512,
       2},
  };
  for (const Case& c : cases) {
    BufferPolicy policy(BufferPolicy::Options{});
    std::size_t target = policy.target();
    for (const Event& e : c.events) {
      const bool changed = e.kind == Event::Underrun ? policy.underrun() : policy.rendered(e.frames, e.kind == Event::Sound);
      EXPECT_EQ(changed, policy.target() != target) << c.what;
      target = policy.target();
    }
    EXPECT_EQ(policy.target(), c.target) << c.what;
    EXPECT_EQ(policy.audible_underruns(), c.audible) << c.what;
  }
}

TEST(BufferPolicy, TellsOurOwnLateRenderFromTheMachineAndRecoversAfterARest) {
  struct Step {
    enum Kind { Render, Overrun, Underrun, Rest } kind;
    std::size_t frames = 0;
  };
  struct Case {
    const char* what;
    std::vector<Step> steps;
    std::size_t target, audible, own;
  };
  const Case cases[] = {
      {"an underrun right after our render ran late grows nothing",
       {{Step::Overrun, 128}, {Step::Underrun}}, 256, 1, 1},
      {"one long after it is the machine's", {{Step::Overrun, 128}, {Step::Render, 512}, {Step::Underrun}}, 384, 1, 0},
      {"a rest as long as a quiet spell returns to the start",
       {{Step::Render, 128}, {Step::Underrun}, {Step::Underrun}, {Step::Rest, 10 * kSecond}}, 256, 2, 0},
      {"a short rest counts towards the quiet spell",
       {{Step::Render, 128}, {Step::Underrun}, {Step::Underrun}, {Step::Rest, 6 * kSecond}, {Step::Render, 4 * kSecond}},
       384, 2, 0},
      {"a rest right after an underrun keeps the growth", {{Step::Render, 128}, {Step::Underrun}, {Step::Rest, kSecond}},
       384, 1, 0},
  };
  for (const Case& c : cases) {
    BufferPolicy policy(BufferPolicy::Options{});
    for (const Step& s : c.steps) {
      const std::size_t before = policy.target();
      bool changed = false;
      switch (s.kind) {
        case Step::Render: changed = policy.rendered(s.frames, true); break;
        case Step::Overrun: changed = policy.rendered(s.frames, true, true); break;
        case Step::Underrun: changed = policy.underrun(); break;
        case Step::Rest: changed = policy.rested(s.frames); break;
      }
      EXPECT_EQ(changed, policy.target() != before) << c.what;
    }
    EXPECT_EQ(policy.target(), c.target) << c.what;
    EXPECT_EQ(policy.audible_underruns(), c.audible) << c.what;
    EXPECT_EQ(policy.render_underruns(), c.own) << c.what;
  }
}

TEST(BufferPolicy, WaitsLongerAfterEachStepDownTheMachineCouldNotHold) {
  // A machine that underruns at the start (256 frames) whenever it is tried.
  BufferPolicy policy(BufferPolicy::Options{});
  policy.rendered(128, true);
  policy.underrun();
  ASSERT_EQ(policy.target(), 384u);
  std::vector<std::size_t> waits;  // seconds each step down back to the start waited for
  for (int attempt = 0; attempt < 7; ++attempt) {
    std::size_t seconds = 0;
    while (policy.target() != 256u && seconds < 1000) {
      policy.rendered(kSecond, true);
      ++seconds;
    }
    waits.push_back(seconds);
    policy.underrun();  // the start fails again
    ASSERT_EQ(policy.target(), 384u);
  }
  EXPECT_EQ(waits, (std::vector<std::size_t>{10, 20, 40, 80, 160, 300, 300}));

  // Once the machine holds the start for a whole spell, the next failure waits half as long.
  policy.rendered(300 * kSecond, true);
  ASSERT_EQ(policy.target(), 256u);
  policy.rendered(300 * kSecond, true);
  EXPECT_EQ(policy.quiet_spell(), 150 * kSecond);
  policy.underrun();
  EXPECT_EQ(policy.target(), 384u);
  EXPECT_EQ(policy.quiet_spell(), 150 * kSecond) << "a target that has held is no longer on trial";

  // A rest back to the start puts the start on trial again.
  policy.rested(20 * kSecond);
  ASSERT_EQ(policy.target(), 256u);
  policy.rendered(128, true);
  policy.underrun();
  EXPECT_EQ(policy.quiet_spell(), 300 * kSecond);
}

TEST(BufferPolicy, FixedWhenStartAndLimitsAgree) {
  BufferPolicy policy({512, 128, 256, 512, 10 * kSecond});
  policy.rendered(128, true);
  for (int i = 0; i < 5; ++i) policy.underrun();
  policy.rendered(60 * kSecond, false);
  EXPECT_EQ(policy.target(), 512u);
}

TEST(BufferPolicy, AudibleMeansAboveMinus80dBFS) {
  std::vector<float> block(256, 0.0f);
  EXPECT_FALSE(audible(block.data(), block.size()));
  block[255] = -5e-5f;  // a reverb tail far below hearing
  EXPECT_FALSE(audible(block.data(), block.size()));
  block[17] = -2e-4f;
  EXPECT_TRUE(audible(block.data(), block.size()));
}

}  // namespace
}  // namespace sonitap::audio
