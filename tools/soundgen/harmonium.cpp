// Harmonium from the bank's reed organ: the same free reeds, pumped by
// bellows. Chords are several keys pressed at once; the bank's accordion has a
// slower attack and a musette beat the harmonium does not.
#include "sampled.hpp"

namespace soundgen {

namespace {

constexpr Preset kReedOrgan{0, 20};
constexpr int kSa = 60;  // C4, Bilawal scale

Stroke reed(int semitones, double hold, int velocity = 100) { return {{kReedOrgan, kSa + semitones, velocity, hold}}; }

// A chord: its first note leads, the rest sound with it a little softer.
std::vector<Stroke> chord(std::vector<int> notes, double hold, double start = 0.0, double gain = 1.0) {
  std::vector<Stroke> out;
  for (std::size_t i = 0; i < notes.size(); ++i) out.push_back(at(reed(notes[i], hold), start, i == 0 ? gain : 0.7 * gain));
  return out;
}

std::vector<Stroke> join(std::vector<Stroke> a, const std::vector<Stroke>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The wooden case: some warmth, a softened top.
std::vector<Biquad> tone(int rate) { return {Biquad::peaking(rate, 300, 1.0, 2.0), Biquad::lowpass(rate, 7000, 0.7)}; }

Recipe sound(const char* name, double length, std::vector<Stroke> strokes) {
  return sampled(name, length, std::move(strokes), tone);
}

}  // namespace

Recipes harmonium_sounds() {
  return {
      sound("alpha", 0.2, chord({4}, 0.13)),
      sound("numeric", 0.2, chord({7}, 0.13)),
      sound("numpad", 0.2, chord({9}, 0.13)),
      sound("enter", 0.4, chord({0, 4, 7, 12}, 0.3)),
      sound("backspace", 0.3, join(chord({7}, 0.06, 0, 0.9), chord({4}, 0.14, 0.07))),
      sound("space", 0.38, chord({-12, -5, 0}, 0.28)),
      sound("modifier", 0.12, chord({2}, 0.06, 0, 0.8)),
      sound("function", 0.22, chord({12, 19}, 0.14)),
      sound("escape", 0.3, join(chord({9}, 0.07), chord({5}, 0.14, 0.09))),
      sound("arrow", 0.1, chord({11}, 0.04, 0, 0.8)),
      sound("punctuation", 0.15, chord({14}, 0.07)),
      sound("mouse-click", 0.48, chord({0, 7}, 0.04, 0, 0.8)),
      sound("mouse-scroll", 0.07, chord({16}, 0.02, 0, 0.6)),
  };
}

}  // namespace soundgen
