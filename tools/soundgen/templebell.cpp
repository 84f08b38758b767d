// Temple bells from the bank's tubular bells: struck brass with the long,
// inharmonic ring of a temple bell, pitched around G4. The small high bells
// are the bank's tinkle bell. A bell is damped sooner than it would ring on
// its own, so it fits a key stroke, but keeps its ring to the end of the file.
#include "sampled.hpp"

namespace soundgen {

namespace {

constexpr Preset kTubular{0, 14}, kTinkle{0, 112};
constexpr int kSa = 67;  // G4

Stroke bell(int semitones, double damp, int velocity = 100) {
  return damped({{kTubular, kSa + semitones, velocity, 0.3}}, damp);
}
Stroke small_bell(int semitones, double damp, int velocity = 100) {
  return damped({{kTinkle, kSa + semitones, velocity, 0.3}}, damp);
}

Recipe sound(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled(name, length, std::move(strokes));
}

}  // namespace

Recipes templebell_sounds() {
  return {
      sound("alpha", 0.3, {bell(4, 0.12)}),
      sound("numeric", 0.28, {bell(7, 0.11)}),
      sound("numpad", 0.26, {bell(9, 0.1)}),
      sound("enter", 0.5, {bell(-12, 0.25, 110)}),
      sound("backspace", 0.36, {bell(7, 0.1, 90), at(bell(2, 0.12), 0.1, 0.9)}),
      sound("space", 0.5, {bell(-17, 0.3, 115)}),
      sound("modifier", 0.15, {bell(0, 0.05, 85)}),
      sound("function", 0.25, {bell(12, 0.1)}),
      sound("escape", 0.3, {bell(2, 0.12), at(bell(-3, 0.12, 80), 0.06, 0.6)}),
      sound("arrow", 0.12, {small_bell(7, 0.05, 90)}),
      sound("punctuation", 0.18, {small_bell(9, 0.07)}),
      sound("mouse-click", 0.1, {small_bell(0, 0.04, 85)}),
      sound("mouse-scroll", 0.08, {small_bell(4, 0.03, 80)}),
      sound("mouse-left", 0.1, {small_bell(0, 0.04, 85)}),
      sound("mouse-scroll-up", 0.5, {small_bell(4, 0.03, 80)}),
  };
}

}  // namespace soundgen
