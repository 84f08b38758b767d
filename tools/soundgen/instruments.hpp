// The instrument families. Each returns the recipes of one profile: a file
// stem ("alpha", "enter", "mouse-click", ...) and a function that renders it at
// a given sample rate. Renders are raw: mastering sets length, fades and level.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "dsp.hpp"

namespace soundgen {

struct Recipe {
  std::string name;
  std::function<Stereo(int rate)> render;
  // For sounds made from a sampled instrument: the bank's own note, unshaped,
  // and how much of the file's start that note alone makes.
  std::function<Stereo(int rate)> reference = {};
  double compare_seconds = 0.0;
  double compare_damp = 0.0;      // the damping the shaping adds (Stroke::damp)
  double compare_from_hz = 100.0;  // below this the shaping filters the recording away on purpose
};
using Recipes = std::vector<Recipe>;

using Player = std::function<void(Mono& out, int rate)>;

// A recipe for a mono voice: `play` renders into `length` seconds of silence,
// `finish` (when given) shapes the whole, and the result is spread to stereo
// by `widen` with `width`.
Recipe voice(const std::string& name, double length, Player play, double width, std::uint64_t seed,
             Player finish = {});

Recipes sci_fi_sounds();
Recipes nadayoga_sounds();
Recipes templebell_sounds();
Recipes tabla_sounds();
Recipes veena_sounds();
Recipes sitar_sounds();
Recipes bansuri_sounds();
Recipes shehnai_sounds();
Recipes harmonium_sounds();
Recipes nature_sounds();
Recipes bird_sounds();

enum class OmVoice { Heart, Earth, Crown };

// One seamless loop of exactly `frames` samples: the end joins the start.
Stereo render_om(OmVoice voice, std::size_t frames, int rate);

}  // namespace soundgen
