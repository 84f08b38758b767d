// Tabla from the bank's hand drums. The bank has no tabla; its open high conga
// rings with a clear pitch the way the treble drum's "Na" and "Tin" do, the
// muted conga and the bongos give the closed strokes ("Te", "Ka"), and the
// melodic tom, tuned low and bent while it rings, stands in for the bass drum
// whose pitch the palm moves.
#include "sampled.hpp"

namespace soundgen {

namespace {

constexpr Preset kKit{kDrumBank, 0};
constexpr Preset kTom{0, 117};
constexpr int kHighBongo = 60, kLowBongo = 61, kMuteConga = 62, kOpenConga = 63;

Stroke drum(int key, int velocity, double bend = 0.0) { return {{kKit, key, velocity, 0.05, 0, bend}}; }

Stroke na(int velocity = 110) { return drum(kOpenConga, velocity, 200); }
Stroke tin(int velocity = 95) { return drum(kOpenConga, velocity, 400); }
Stroke te(int velocity = 100) { return damped(drum(kMuteConga, velocity, 300), 0.04); }

// Bass stroke on the tom around G2 (98 Hz): `from` cents away, settling with `time`.
Stroke bayan(int velocity, double from, double time) { return slide({{kTom, 43, velocity, 0.05}}, from, time); }

// A touch of the wooden shell's body, and nothing above what a hand drum gives.
std::vector<Biquad> tone(int rate) { return {Biquad::peaking(rate, 250, 1.0, 2.0), Biquad::lowpass(rate, 9000, 0.7)}; }

Recipe stroke(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled(name, length, std::move(strokes), tone);
}

}  // namespace

Recipes tabla_sounds() {
  return {
      stroke("alpha", 0.22, {na()}),
      stroke("numeric", 0.22, {tin()}),
      stroke("numpad", 0.18, {te(90), at(na(100), 0.055, 0.9)}),
      stroke("enter", 0.42, {bayan(115, -350, 0.08), at(na(100), 0.0, 0.7)}),
      stroke("backspace", 0.32, {bayan(110, 600, 0.09)}),
      stroke("space", 0.36, {bayan(120, -200, 0.06)}),
      stroke("modifier", 0.1, {te(80)}),
      stroke("function", 0.2, {drum(kHighBongo, 110, 0)}),
      stroke("escape", 0.3, {drum(kOpenConga, 100, -100)}),
      stroke("arrow", 0.08, {te(85)}),
      stroke("punctuation", 0.13, {tin(85)}),
      stroke("mouse-click", 0.1, {damped(drum(kLowBongo, 100), 0.03)}),
      stroke("mouse-scroll", 0.07, {te(70)}),
  };
}

}  // namespace soundgen
