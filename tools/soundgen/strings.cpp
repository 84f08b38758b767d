// Plucked strings from the bank. The sitar is the bank's own sitar, whose
// samples carry the curved bridge's sweeping buzz. The bank has no veena; its
// koto is the closest: a long plucked string, round and woody, without the
// sitar's buzz. The gourd and hollow neck of the veena are added as a warm low
// body. Slides (gamaka, meend) are pitch glides into the note.
#include "sampled.hpp"

namespace soundgen {

namespace {

// ---- Veena -----------------------------------------------------------------

constexpr Preset kKoto{0, 107};
constexpr int kVeenaSa = 50;  // D3, Mohanam scale

Stroke veena(int semitones, int velocity = 100, double damp = 0.0) {
  return damped({{kKoto, kVeenaSa + semitones, velocity, 0.4}}, damp);
}

std::vector<Biquad> veena_body(int rate) {
  return {Biquad::peaking(rate, 210, 1.1, 4.0), Biquad::peaking(rate, 520, 1.4, 2.0), Biquad::lowpass(rate, 6000, 0.7)};
}

Recipe veena_note(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled(name, length, std::move(strokes), veena_body);
}

// ---- Sitar -----------------------------------------------------------------

constexpr Preset kSitar{0, 104};
constexpr int kSitarSa = 49;  // C#3, Yaman scale

Stroke sitar(int semitones, int velocity = 100, double damp = 0.0) {
  return damped({{kSitar, kSitarSa + semitones, velocity, 0.4}}, damp);
}

Recipe sitar_note(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled(name, length, std::move(strokes));
}

}  // namespace

Recipes veena_sounds() {
  return {
      veena_note("alpha", 0.24, {veena(7)}),
      veena_note("numeric", 0.24, {veena(9)}),
      veena_note("numpad", 0.48, {slide(veena(12), -100, 0.04)}),
      veena_note("enter", 0.48, {veena(0, 110), at(veena(12, 90), 0.0, 0.5)}),
      veena_note("backspace", 0.48, {slide(veena(4), 300, 0.09)}),
      veena_note("space", 0.48, {veena(-5, 115), at(veena(7, 85), 0.0, 0.5)}),
      veena_note("modifier", 0.12, {veena(2, 85, 0.08)}),
      veena_note("function", 0.22, {veena(16)}),
      veena_note("escape", 0.3, {slide(veena(12), 200, 0.05)}),
      veena_note("arrow", 0.1, {veena(12, 85, 0.05)}),
      veena_note("punctuation", 0.15, {veena(14, 95, 0.15)}),
      veena_note("mouse-click", 0.48, {veena(7, 85, 0.04)}),
      veena_note("mouse-scroll", 0.48, {veena(21, 75, 0.03)}),
  };
}

Recipes sitar_sounds() {
  return {
      sitar_note("alpha", 0.26, {sitar(7)}),
      sitar_note("numeric", 0.26, {sitar(9)}),
      sitar_note("numpad", 0.24, {sitar(11)}),
      sitar_note("enter", 0.45, {sitar(0, 115), at(sitar(24, 80), 0.25, 0.6)}),
      sitar_note("backspace", 0.35, {slide(sitar(7), 200, 0.1)}),
      sitar_note("space", 0.42, {sitar(-5, 115)}),
      sitar_note("modifier", 0.12, {sitar(2, 85, 0.1)}),
      sitar_note("function", 0.24, {sitar(12)}),
      sitar_note("escape", 0.3, {slide(sitar(4), 200, 0.04)}),
      sitar_note("arrow", 0.1, {sitar(12, 85, 0.05)}),
      sitar_note("punctuation", 0.16, {sitar(14, 95, 0.2)}),
      sitar_note("mouse-click", 0.1, {sitar(24, 80, 0.04)}),
      sitar_note("mouse-scroll", 0.07, {sitar(28, 70, 0.03)}),
  };
}

}  // namespace soundgen
