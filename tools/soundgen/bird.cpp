// Birds from the bank's bird tweet: a recorded song bird whose call is a short
// tick and then an arched whistle. Key sounds take the whistle (its rise for
// short sounds, the whole arch for long ones) at different pitches; the
// recording's low rumble and hiss below the song are filtered away. A soft
// echo from the trees gives the calls some air.
#include "sampled.hpp"

namespace soundgen {

namespace {

constexpr Preset kBirdTweet{0, 123};
constexpr int kKey = 72;
constexpr double kWhistle = 0.09;  // where the arched whistle begins in the recording

// A call `cents` above the recording, taken from `from` seconds into the whistle.
Stroke call(double cents, double from = 0.0, int velocity = 100) {
  return skipping({{kBirdTweet, kKey, velocity, 0.6, 0, cents}}, kWhistle + from);
}

constexpr double kSongFloor = 1300.0;  // the recording's rumble and room noise lie below

std::vector<Biquad> canopy(int rate) {
  return {Biquad::highpass(rate, kSongFloor, 0.7), Biquad::highpass(rate, kSongFloor, 0.7),
          Biquad::lowpass(rate, 9000, 0.7)};
}

Recipe song(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled_above(kSongFloor, name, length, std::move(strokes), canopy);
}

}  // namespace

Recipes bird_sounds() {
  return {
      song("alpha", 0.12, {call(0, 0.05)}),
      song("numeric", 0.1, {call(300, 0.12)}),
      song("numpad", 0.16, {call(400, 0.12), at(call(400, 0.12, 90), 0.07, 0.8)}),
      song("enter", 0.36, {call(0)}),
      song("backspace", 0.26, {call(-200, 0.15)}),
      song("space", 0.32, {call(-400)}),
      song("modifier", 0.1, {call(-100, 0.1, 80)}),
      song("function", 0.2, {call(500, 0.02)}),
      song("escape", 0.22, {call(200, 0.05), at(call(0, 0.05, 90), 0.09, 0.9)}),
      song("arrow", 0.08, {call(600, 0.1, 85)}),
      song("punctuation", 0.13, {call(-300, 0.0)}),
      song("mouse-click", 0.08, {call(100, 0.1, 80)}),
      song("mouse-scroll", 0.06, {call(800, 0.12, 75)}),
  };
}

}  // namespace soundgen
