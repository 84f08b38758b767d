// Key sounds made from sampled instruments: one or more notes of the bank,
// each trimmed so it speaks at the file's first sample, optionally damped
// sooner than the instrument would ring on its own (a short key stroke), then
// coloured by the profile's tone filters. Mastering adds fades and level.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "instruments.hpp"
#include "sample_bank.hpp"

namespace soundgen {

struct Stroke {
  Performance play;
  double start = 0.0;  // seconds into the file
  double gain = 1.0;
  double damp = 0.0;   // extra exponential decay, seconds; 0 keeps the sample's own
  double skip = 0.0;   // seconds of the recording passed over before its onset is sought
};

inline Stroke at(Stroke s, double start, double gain = 1.0) {
  s.start = start;
  s.gain = gain;
  return s;
}
inline Stroke damped(Stroke s, double damp) {
  s.damp = damp;
  return s;
}
inline Stroke skipping(Stroke s, double skip) {
  s.skip = skip;
  return s;
}
inline Stroke slide(Stroke s, double cents, double time) {
  s.play.glide = cents;
  s.play.glide_time = time;
  return s;
}

// Filters one profile puts on all its sampled sounds (fresh state per channel).
using Tone = std::function<std::vector<Biquad>(int rate)>;

// A bank note as it speaks from its onset: the quiet lead-in before the note
// reaches 12 dB below its peak is cut away.
Stereo from_onset(const Stereo& raw, int rate);

// A file of `length` seconds made from `strokes`. Its reference, for checks,
// is the notes that open the file exactly as the bank plays them, compared up
// to the first later note.
Recipe sampled(const std::string& name, double length, std::vector<Stroke> strokes, Tone tone = {});

// The same, for a profile whose tone filters remove what the recording holds
// below `hz` (rumble, room noise): the checks compare only what is above.
Recipe sampled_above(double hz, const std::string& name, double length, std::vector<Stroke> strokes, Tone tone);

}  // namespace soundgen
