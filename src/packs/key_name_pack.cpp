// Web-key-name packs: "config_version", one `audio_file` sliced per key ("definition_method"
// "single") or a file per key ("multi"), `definitions` keyed by web key codes ("KeyA",
// "ArrowLeft") and mouse buttons ("MouseLeft"), each with
// `timing: [[press_start, press_end], [release_start, release_end]]` in milliseconds (and, in
// packs this program records, "press_variants" and "release_variants": more such pairs), and
// `options.recommended_volume` and `options.random_pitch`.

#include <algorithm>
#include <cmath>

#include "keys/web_key_codes.hpp"
#include "text/display_text.hpp"
#include "packs/pack_limits.hpp"
#include "packs/pack_config_reading.hpp"

namespace sonitap::packs::reading {
namespace {

constexpr double kMaxGain = 2;
constexpr double kMaxRandomPitch = 0.5;
constexpr double kDefaultRandomPitch = 0.05;  // `random_pitch: true`: the program's own default spread

struct MouseName {
  std::string_view name;
  std::string_view sound;
};
constexpr MouseName kMouseNames[] = {
    {"MouseLeft", "left"},           {"MouseRight", "right"},         {"MouseWheelUp", "scroll-up"},
    {"MouseWheelDown", "scroll-down"}, {"WheelUp", "scroll-up"},      {"WheelDown", "scroll-down"},
};

bool is_known_key(std::string_view name) {
  return std::any_of(keys::KEY_CODE_TABLE.begin(), keys::KEY_CODE_TABLE.end(),
                     [name](const auto& entry) { return entry.second == name; });
}

std::optional<std::string_view> mouse_sound(std::string_view name) {
  for (const MouseName& m : kMouseNames)
    if (m.name == name) return m.sound;
  return std::nullopt;
}

// [[start, end]] or [[start, end], [start, end]], each end after its start.
bool is_timing(const json& timing) {
  if (!timing.is_array() || timing.empty() || timing.size() > 2) return false;
  return std::all_of(timing.begin(), timing.end(), [](const json& pair) {
    return pair.is_array() && pair.size() == 2 && is_millis(pair[0]) && is_millis(pair[1]) &&
           pair[1].get<double>() > pair[0].get<double>();
  });
}

struct Parts {
  Sound press;
  std::optional<Sound> release;
};

// The press and release of one definition.
std::variant<Parts, std::string> definition_parts(const std::string& name, const json& value, bool multi,
                                                  const std::string& audio_file) {
  if (value.is_null()) return Parts{};
  const std::string bad_timing =
      name + ": \"timing\" must be [[press_start, press_end], [release_start, release_end]], each end after its start";
  if (!value.is_object()) return bad_timing;
  std::string file = audio_file;
  if (multi) {
    const auto own = value.find("audio_file");
    if (own == value.end() || !own->is_string()) return name + ": \"audio_file\" must be a file name";
    file = own->get<std::string>();
  }
  const auto timing = value.find("timing");
  if (timing == value.end() && multi) {
    auto press = sound_of(file);
    if (auto* error = std::get_if<std::string>(&press)) return *error;
    return Parts{std::get<Sound>(std::move(press)), std::nullopt};
  }
  if (timing == value.end() || !is_timing(*timing)) return bad_timing;

  Parts parts;
  for (std::size_t i = 0; i < timing->size(); ++i) {
    const double start = (*timing)[i][0].get<double>(), end = (*timing)[i][1].get<double>();
    if (start > kMaxSliceMs || end - start > kMaxSliceMs) return name + ": a slice may start and last at most an hour";
    auto made = sound_of(file, start, end - start);
    if (auto* error = std::get_if<std::string>(&made)) return *error;
    (i == 0 ? parts.press : parts.release.emplace()) = std::get<Sound>(std::move(made));
  }
  // Further takes of the press and release, as [start, end] pairs (packs this program made).
  for (const char* field : {"press_variants", "release_variants"}) {
    const auto more = value.find(field);
    if (more == value.end() || more->is_null()) continue;
    if (!more->is_array() || more->size() > kMaxVariants ||
        !std::all_of(more->begin(), more->end(), [](const json& pair) { return is_timing(json::array({pair})); }))
      return name + ": \"" + field + "\" must be a list of [start, end] pairs, each end after its start";
    const bool press = field[0] == 'p';
    if (!press && !parts.release) parts.release.emplace();
    for (const json& pair : *more) {
      auto made = sound_of(file, pair[0].get<double>(), pair[1].get<double>() - pair[0].get<double>());
      if (auto* error = std::get_if<std::string>(&made)) return *error;
      Sound& sound = press ? parts.press : *parts.release;
      for (Clip& clip : std::get<Sound>(made)) sound.push_back(std::move(clip));
    }
  }
  return parts;
}

std::optional<std::string> read_options(const json& root, PackConfig& pack) {
  const auto options = root.find("options");
  if (options == root.end() || options->is_null()) return std::nullopt;
  if (!options->is_object()) return std::string("\"options\" must be an object");
  if (const auto volume = options->find("recommended_volume"); volume != options->end() && !volume->is_null()) {
    if (!volume->is_number() || !std::isfinite(volume->get<double>()) || volume->get<double>() < 0)
      return std::string("\"recommended_volume\" must be a number from 0");
    pack.gain = std::min(volume->get<double>(), kMaxGain);
  }
  if (const auto pitch = options->find("random_pitch"); pitch != options->end() && !pitch->is_null()) {
    if (pitch->is_boolean()) {
      pack.random_pitch = pitch->get<bool>() ? kDefaultRandomPitch : 0;
    } else if (pitch->is_number() && std::isfinite(pitch->get<double>()) && pitch->get<double>() >= 0) {
      pack.random_pitch = std::min(pitch->get<double>(), kMaxRandomPitch);
    } else {
      return std::string("\"random_pitch\" must be true, false or a number from 0");
    }
  }
  return std::nullopt;
}

}  // namespace

std::variant<PackConfig, std::string> parse_key_name_pack(const json& root) {
  PackConfig pack;
  pack.format = "key-names";
  if (auto error = read_description(root, pack)) return *error;
  if (auto error = read_options(root, pack)) return *error;
  std::string audio_file;
  if (auto error = optional_string(root, "audio_file", audio_file)) return *error;

  const auto layout = read_layout(root, "definition_method", "definitions", audio_file, "audio_file", pack);
  if (auto* error = std::get_if<std::string>(&layout)) return *error;
  const json* definitions = std::get<const json*>(layout);

  for (const auto& [name, value] : definitions->items()) {
    const auto mouse = mouse_sound(name);
    if (!mouse && !is_known_key(name)) {
      ++pack.ignored_keys;
      continue;
    }
    // A bad definition costs its own key (or mouse sound) only, noted on the pack.
    auto parts = definition_parts(name, value, pack.multi, audio_file);
    if (auto* error = std::get_if<std::string>(&parts)) {
      pack.problems.push_back(display_text(*error, kShownMessageLength));
      continue;
    }
    Parts& made = std::get<Parts>(parts);
    if (mouse) {
      pack.mouse[std::string(*mouse)] = std::move(made.press);
      if (made.release) pack.mouse_release[std::string(*mouse)] = std::move(*made.release);
    } else {
      pack.keys.push_back({name, std::move(made.press), std::move(made.release)});
    }
  }
  return pack;
}

}  // namespace sonitap::packs::reading
