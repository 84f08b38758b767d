// How much a library file still sounds like the bank note it was made from:
// the shape of its spectrum and the course of its decay, both measured from
// the note's onset so the trimmed lead-in does not count.
#pragma once

#include <cstddef>
#include <vector>

namespace soundcheck {

struct Likeness {
  // RMS difference of the one-third-octave band levels (100 Hz, or `from_hz`, to 10 kHz,
  // each spectrum normalised to its total power) over the bands within 40 dB
  // of the reference's loudest band, in dB.
  double spectrum_db;
  // Level 10 ms after the onset minus the level at `decay_at` seconds, for
  // the file and for the reference, in dB: how far each has died away; and
  // how much further the file should have, by the damping the shaping adds.
  double file_decay_db, reference_decay_db, damping_db;
  double decay_at;
};

struct Shaping {
  double seconds;  // how much of the file the reference alone accounts for
  double damp;     // time constant of the added exponential damping, 0 for none
  double from_hz;  // lowest frequency compared
};

// Where the generator cuts a bank note to make it speak at once: just before
// the first frame where either channel comes within 12 dB of the loudest sample.
std::size_t onset_frame(const std::vector<double>& left, const std::vector<double>& right, int rate);

// `file` and `reference` are mono signals at `rate`; the file starts at its
// onset, the reference at `reference_onset`.
Likeness compare_to_reference(const std::vector<float>& file, const std::vector<float>& reference,
                              std::size_t reference_onset, int rate, const Shaping& shaping);

}  // namespace soundcheck
