#pragma once

// Measures of a made pack's slices, the ones a person would listen for: does the sound start
// where the slice does, is anything clipped, is there a click where it was cut, and are the
// keys about as loud as each other.

#include <cstddef>
#include <span>
#include <vector>

namespace sonitap::recording {

struct SliceQuality {
  std::size_t clipped = 0;   // samples at or over full scale
  double end_flux_db = -240;  // the spectral flux where the slice stops, against its own onset's
  double loudness_db = -240;  // as the loudness matching measures it, from `onset`
};

// One slice as it plays (silence before and after it), its onset `onset` frames in.
SliceQuality measure_slice(std::span<const float> slice, std::size_t onset, double rate);

// The largest difference between any two loudnesses, in dB.
double loudness_spread_db(std::span<const double> loudness);

// The frame where `needle` best lines up inside `haystack` (searched from `from` to `to`),
// and how well: the normalised cross-correlation there, 1 for a perfect match.
struct Alignment {
  std::size_t at = 0;
  double correlation = 0;
};
Alignment best_alignment(std::span<const float> haystack, std::span<const float> needle, std::size_t from,
                         std::size_t to);

}  // namespace sonitap::recording
