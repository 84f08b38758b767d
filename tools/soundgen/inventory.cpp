#include "inventory.hpp"

#include <map>
#include <set>
#include <stdexcept>

namespace soundgen {

namespace {

// Enter and Space land a little fuller, modifiers and navigation sit back, and
// the mouse sounds stay well under the keys: they come in bursts.
const std::map<std::string, double>& level_offsets() {
  static const std::map<std::string, double> table = {
      {"alpha", 0.0},         {"numeric", 0.0},      {"numpad", 0.0},      {"enter", 1.0},
      {"backspace", 0.0},     {"space", 1.0},        {"modifier", -4.0},   {"function", 0.0},
      {"escape", 0.0},        {"arrow", -2.0},       {"punctuation", -1.0}, {"mouse-click", -3.0},
      {"mouse-scroll", -6.0}, {"mouse-left", -3.0},  {"mouse-scroll-up", -6.0},
  };
  return table;
}

// Files stored as MPEG audio behind their ".wav" names, and the one PCM file
// at 48 kHz; everything else is 44.1 kHz PCM.
const std::set<std::string>& mp3_files() {
  static const std::set<std::string> files = {
      "veena/numpad",     "veena/enter",       "veena/space",        "veena/backspace",
      "veena/mouse-click", "veena/mouse-scroll", "harmonium/mouse-click", "shehnai/function",
      "shehnai/numpad",   "templebell/mouse-scroll-up",
  };
  return files;
}
const std::set<std::string>& rate_48k_files() {
  static const std::set<std::string> files = {"nadayoga/backspace"};
  return files;
}

ProfileSpec make_profile(const std::string& id, const Recipes& recipes, std::vector<std::string> extras = {}) {
  std::vector<std::string> names = key_categories();
  names.push_back("mouse-click");
  names.push_back("mouse-scroll");
  names.insert(names.end(), extras.begin(), extras.end());
  ProfileSpec profile{id, {}};
  for (const std::string& name : names) {
    const Recipe* recipe = nullptr;
    for (const Recipe& r : recipes)
      if (r.name == name) recipe = &r;
    if (!recipe) throw std::logic_error("profile " + id + " has no sound for " + name);
    const std::string key = id + "/" + name;
    profile.files.push_back({name, mp3_files().count(key) ? Format::Mp3 : Format::Wav,
                             rate_48k_files().count(key) ? 48000 : 44100, level_offsets().at(name),
                             recipe->render, recipe->reference, recipe->compare_seconds,
                             recipe->compare_damp, recipe->compare_from_hz});
  }
  if (recipes.size() != names.size()) throw std::logic_error("profile " + id + " has unlisted sounds");
  return profile;
}

}  // namespace

const std::vector<std::string>& key_categories() {
  static const std::vector<std::string> categories = {"alpha",    "numeric",  "numpad", "enter",
                                                      "backspace", "space",   "modifier", "function",
                                                      "escape",   "arrow",    "punctuation"};
  return categories;
}

std::vector<ProfileSpec> profile_inventory() {
  return {
      make_profile("sci-fi", sci_fi_sounds()),
      make_profile("nadayoga", nadayoga_sounds()),
      make_profile("templebell", templebell_sounds(), {"mouse-left", "mouse-scroll-up"}),
      make_profile("tabla", tabla_sounds()),
      make_profile("veena", veena_sounds()),
      make_profile("bansuri", bansuri_sounds()),
      make_profile("shehnai", shehnai_sounds()),
      make_profile("harmonium", harmonium_sounds()),
      make_profile("sitardreams", sitar_sounds()),
      make_profile("nature", nature_sounds()),
      make_profile("bird", bird_sounds()),
  };
}

const std::vector<OmSpec>& om_inventory() {
  static const std::vector<OmSpec> loops = {
      {"om_heart.wav", OmVoice::Heart},
      {"om_earth.wav", OmVoice::Earth},
      {"om_crown.wav", OmVoice::Crown},
  };
  return loops;
}

}  // namespace soundgen
