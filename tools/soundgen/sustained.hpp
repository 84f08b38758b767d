// Sustained additive voices for blown and pumped instruments (flute, reed,
// harmonium): every harmonic follows the note's pitch, with the player's scoop
// into the note and a late vibrato, under a breath envelope of its own.
#pragma once

#include <functional>

#include "dsp.hpp"

namespace soundgen {

struct Note {
  double freq;
  double hold;  // seconds until the breath stops
  double gain = 1.0;
  double scoop = 0.0;  // semitones the pitch starts away from the note
  double scoop_time = 0.03;
  double start = 0.0;
};

struct SustainedVoice {
  double attack;   // breath rise, seconds
  double release;  // decay after the breath stops
  double vibrato_rate, vibrato_depth, vibrato_delay;
  std::function<double(int harmonic, double freq)> spectrum;  // amplitude of a harmonic
  double harmonic_lag;  // upper harmonics speak this much slower (relative)
};

// Rises until `hold`, then dies away with `release`. The rise has two parts:
// a share that speaks within a millisecond (the tongue, the valve, the reed's
// first flap: no audible latency) and the rest that swells with `attack`.
double breath_envelope(double t, double attack, double hold, double release);

void add_sustained_note(Mono& out, int rate, const SustainedVoice& voice, const Note& note);

inline Note with_scoop(Note n, double scoop, double scoop_time) {
  n.scoop = scoop;
  n.scoop_time = scoop_time;
  return n;
}

inline Note at(Note n, double start) {
  n.start = start;
  return n;
}

}  // namespace soundgen
