#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "audio/graph/param.hpp"

namespace sonitap::audio {
namespace {

struct Step {
  AutomationType type;
  float value;
  double time;
};
struct Probe {
  double t;
  float expected;
};
struct Case {
  const char* name;
  float initial;
  double now;  // when the events are scheduled
  std::vector<Step> steps;
  std::vector<Probe> probes;
};

TEST(Param, TimelineFollowsWebAudioRampFormulas) {
  using enum AutomationType;
  const std::vector<Case> cases = {
      {"click envelope: 0.15 then exponential to 0.001 over 30 ms",
       1.0f, 0.0, {{SetValue, 0.15f, 0.0}, {ExponentialRamp, 0.001f, 0.03}},
       {{0.0, 0.15f}, {0.0075, 0.15f * std::pow(0.001f / 0.15f, 0.25f)}, {0.015, 0.15f * std::sqrt(0.001f / 0.15f)},
        {0.03, 0.001f}, {1.0, 0.001f}}},
      {"linear ramp", 0.0f, 0.0, {{SetValue, 1.0f, 0.0}, {LinearRamp, 0.0f, 1.0}}, {{0.25, 0.75f}, {0.75, 0.25f}}},
      {"exponential ramp from zero holds zero until its end", 0.0f, 0.0, {{SetValue, 0.0f, 0.0}, {ExponentialRamp, 1.0f, 1.0}},
       {{0.5, 0.0f}, {0.999, 0.0f}, {1.0, 1.0f}}},
      {"exponential ramp across a sign change holds the start", 0.0f, 0.0,
       {{SetValue, -1.0f, 0.0}, {ExponentialRamp, 1.0f, 1.0}}, {{0.5, -1.0f}, {1.0, 1.0f}}},
      {"a ramp with nothing before it starts when it is asked for", 0.5f, 1.0, {{LinearRamp, 1.5f, 2.0}},
       {{0.5, 0.5f}, {1.5, 1.0f}, {3.0, 1.5f}}},
      {"a value set in the past applies now", 0.2f, 5.0, {{SetValue, 0.8f, 1.0}}, {{5.0, 0.8f}}},
      {"future value waits for its time", 0.2f, 0.0, {{SetValue, 0.8f, 1.0}}, {{0.5, 0.2f}, {1.0, 0.8f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Param p(c.initial, -10.0f, 10.0f);
    for (const Step& s : c.steps) p.schedule(s.type, s.value, s.time, c.now);
    for (const Probe& probe : c.probes) EXPECT_NEAR(p.value_at(probe.t), probe.expected, 1e-5) << "t=" << probe.t;
  }
}

TEST(Param, CancelRemovesEventsFromItsTimeOn) {
  Param p(0.0f, -10.0f, 10.0f);
  p.schedule(AutomationType::SetValue, 1.0f, 0.0, 0.0);
  p.schedule(AutomationType::LinearRamp, 2.0f, 1.0, 0.0);
  p.cancel(0.5);
  EXPECT_FLOAT_EQ(p.value_at(0.8), 1.0f);
}

TEST(Param, ComputeFollowsTheRampAcrossRenderStepsAndSettles) {
  Param p(1.0f, -10.0f, 10.0f);
  const double rate = 1000;  // 1 ms per frame keeps the numbers readable
  p.schedule(AutomationType::SetValue, 0.0f, 0.0, 0.0);
  p.schedule(AutomationType::LinearRamp, 1.0f, 0.1, 0.0);
  float out[128];
  EXPECT_FALSE(p.compute(0.0, rate, 128, out));
  EXPECT_NEAR(out[50], 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(out[127], 1.0f);
  // Once every event lies behind, the value is constant and nothing is left to schedule.
  EXPECT_TRUE(p.compute(0.128, rate, 128, out));
  EXPECT_FLOAT_EQ(out[0], 1.0f);
  EXPECT_TRUE(p.settled_at(0.3, 1.0f));
}

TEST(Param, ValuesAreClampedToTheNominalRange) {
  Param pan(0.0f, -1.0f, 1.0f);
  pan.schedule(AutomationType::SetValue, -3.0f, 0.0, 0.0);
  EXPECT_FLOAT_EQ(pan.value_at(0.0), -1.0f);
}

}  // namespace
}  // namespace sonitap::audio
