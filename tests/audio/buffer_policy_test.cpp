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
