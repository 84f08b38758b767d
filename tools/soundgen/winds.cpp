// Winds from the bank. The bank has no bansuri; of its flutes, the orchestral
// flute has the bamboo flute's shape: a strong fundamental, few harmonics and
// a breath of air above them (the pan flute's attack is slower, the
// shakuhachi's air drowns the tone). The shehnai is the bank's own shanai.
// The player's scoop into a note is a short glide from below.
#include "sampled.hpp"

namespace soundgen {

namespace {

constexpr Preset kFlute{0, 73};
constexpr int kBansuriSa = 67;  // G4, Yaman scale

// A blown note held `hold` seconds, with the soft scoop of a bansuri player.
Stroke flute(int semitones, double hold, int velocity = 100) {
  return slide({{kFlute, kBansuriSa + semitones, velocity, hold}}, -35, 0.03);
}

std::vector<Biquad> bamboo(int rate) {
  // Bamboo is darker than a metal flute: less edge around 3 to 5 kHz.
  return {Biquad::peaking(rate, 3800, 0.8, -4.0), Biquad::lowpass(rate, 8000, 0.7)};
}

Recipe bansuri_sound(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled(name, length, std::move(strokes), bamboo);
}

constexpr Preset kShanai{0, 111};
constexpr int kShehnaiSa = 62;  // D4, Bhairav scale

Stroke reed(int semitones, double hold, int velocity = 100) { return {{kShanai, kShehnaiSa + semitones, velocity, hold}}; }

Recipe shehnai_sound(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled(name, length, std::move(strokes));
}

}  // namespace

Recipes bansuri_sounds() {
  return {
      bansuri_sound("alpha", 0.22, {flute(4, 0.14)}),
      bansuri_sound("numeric", 0.22, {flute(7, 0.14)}),
      bansuri_sound("numpad", 0.2, {flute(9, 0.12)}),
      bansuri_sound("enter", 0.4, {flute(0, 0.3, 110)}),
      bansuri_sound("backspace", 0.3, {slide(flute(4, 0.2), 300, 0.07)}),
      bansuri_sound("space", 0.36, {flute(-5, 0.26, 110)}),
      bansuri_sound("modifier", 0.12, {flute(2, 0.06, 85)}),
      bansuri_sound("function", 0.22, {flute(12, 0.14)}),
      bansuri_sound("escape", 0.3, {flute(9, 0.08), at(flute(6, 0.14), 0.1)}),
      bansuri_sound("arrow", 0.1, {flute(11, 0.04, 85)}),
      bansuri_sound("punctuation", 0.15, {flute(14, 0.07)}),
      bansuri_sound("mouse-click", 0.08, {flute(12, 0.02, 80)}),
      bansuri_sound("mouse-scroll", 0.07, {flute(16, 0.015, 75)}),
  };
}

Recipes shehnai_sounds() {
  return {
      shehnai_sound("alpha", 0.22, {reed(4, 0.14)}),
      shehnai_sound("numeric", 0.22, {reed(5, 0.14)}),
      shehnai_sound("numpad", 0.48, {reed(7, 0.38)}),
      shehnai_sound("enter", 0.4, {reed(0, 0.3, 110)}),
      shehnai_sound("backspace", 0.3, {slide(reed(4, 0.2), 300, 0.08)}),
      shehnai_sound("space", 0.36, {reed(-5, 0.26, 110)}),
      shehnai_sound("modifier", 0.12, {reed(1, 0.06, 85)}),
      shehnai_sound("function", 0.48, {reed(12, 0.38)}),
      shehnai_sound("escape", 0.3, {reed(8, 0.08), at(reed(7, 0.14), 0.1)}),
      shehnai_sound("arrow", 0.1, {reed(11, 0.04, 85)}),
      shehnai_sound("punctuation", 0.15, {reed(13, 0.07)}),
      shehnai_sound("mouse-click", 0.08, {reed(12, 0.02, 80)}),
      shehnai_sound("mouse-scroll", 0.07, {reed(16, 0.015, 75)}),
  };
}

}  // namespace soundgen
