// A held note of a sampled instrument as a seamless loop: the bank's sustained
// tone, past its attack, with its end crossfaded into its start.
#pragma once

#include <cstddef>

#include "sample_bank.hpp"

namespace soundgen {

// Exactly `frames` frames of `preset` held at `freq` Hz; the last frame leads
// into the first as smoothly as any two frames inside the loop.
Stereo sampled_drone(Preset preset, double freq, std::size_t frames, int rate);

}  // namespace soundgen
