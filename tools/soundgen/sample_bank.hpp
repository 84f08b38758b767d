// Sampled General MIDI instruments from a SoundFont bank, played offline by
// FluidSynth: no audio driver, a fixed sample rate, one thread, the synth's own
// chorus and reverb off (the program adds its own reverb), and the highest
// interpolation, so every render is the same to the bit.
#pragma once

#include <string>
#include <vector>

#include "dsp.hpp"

namespace soundgen {

// The bank every sampled sound comes from (Debian's fluid-soundfont-gm).
inline constexpr const char* kSoundFontPath = "/usr/share/sounds/sf2/FluidR3_GM.sf2";

// A General MIDI preset: bank 0 holds the melodic programs, bank 128 the drum kits.
struct Preset {
  int bank;
  int program;
};
inline constexpr int kDrumBank = 128;

// One played note. Pitch moves are in cents: `bend` is where the note settles
// and `glide` how far from it the note starts, approaching with `glide_time`.
struct Performance {
  Preset preset;
  int key;
  int velocity = 100;
  double hold = 0.1;     // seconds until the key is released
  double length = 0.5;   // seconds rendered
  double bend = 0.0;
  double glide = 0.0;
  double glide_time = 0.05;
};

// Renders one note from silence, exactly as the bank plays it.
Stereo play_sampled(const Performance& performance, int rate);

// The bank's name for a preset ("Sitar", "Shanai", ...): shows what a sound is made from.
std::string preset_name(Preset preset);

}  // namespace soundgen
