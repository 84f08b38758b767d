#pragma once

#include <algorithm>
#include <cstddef>

namespace sonitap::audio {

inline constexpr int kQuantum = 128;  // frames per render step, as in Web Audio

// One render step of a node's output: mono or stereo, flagged silent to skip work.
struct Bus {
  int channels = 1;
  bool silent = true;
  alignas(32) float data[2][kQuantum];

  Bus() { make_silent(); }

  void make_silent(int ch = 1) {
    channels = ch;
    silent = true;
    std::fill_n(data[0], kQuantum, 0.0f);
    std::fill_n(data[1], kQuantum, 0.0f);
  }
  // Silence with `ch` channels; the samples are zeroed only if they were not already.
  void clear(int ch = 1) {
    if (!silent) make_silent(ch);
    channels = ch;
  }
  // Sums `in` in, up-mixing mono to both sides of a stereo sum (the "speakers" rule).
  void accumulate(const Bus& in);
};

}  // namespace sonitap::audio
