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
