#include "packs/pack_json.hpp"

#include "text/display_text.hpp"
#include "packs/folder_wire_name.hpp"

namespace sonitap::packs {
namespace {

using nlohmann::json;

json sound_json(const Sound& sound) {
  json out = json::array();
  for (const Clip& clip : sound) {
    if (clip.duration_ms > 0) {
      out.push_back({{"file", clip.file}, {"start", clip.start_ms}, {"duration", clip.duration_ms}});
    } else {
      out.push_back({{"file", clip.file}});
    }
  }
  return out;
}

json shown_tags(const std::vector<std::string>& tags) {
  json out = json::array();
  for (const std::string& tag : tags) out.push_back(display_text(tag));
  return out;
}

json text_or_null(const std::string& text) { return text.empty() ? json(nullptr) : json(text); }

// A reason or problem may quote outside text from any of the checks: the last word on it
// before it is shown.
json shown_messages(const std::vector<std::string>& messages, std::size_t most) {
  json out = json::array();
  for (std::size_t i = 0; i < messages.size() && i < most; ++i)
    out.push_back(display_text(messages[i], kShownMessageLength));
  return out;
}

// What every form of a usable pack says about it.
json pack_description(const InstalledPack& p) {
  const PackConfig& c = p.config;
  const std::string folder = wire_folder_name(p.folder);
  return {{"id", "pack:" + folder},
          {"folder", folder},
          {"name", display_text(c.name.empty() ? p.folder : c.name)},
          {"format", c.format},
          {"kind", c.multi ? "multi" : "single"},
          {"author", text_or_null(display_text(c.author))},
          {"tags", shown_tags(c.tags)},
          {"icon", text_or_null(c.icon)},
          {"gain", c.gain},
          {"randomPitch", c.random_pitch},
          {"ignoredKeys", c.ignored_keys}};
}

}  // namespace

json pack_summary_json(const InstalledPack& p, std::uint64_t revision) {
  json out = pack_description(p);
  const PackConfig& c = p.config;
  json mouse = json::array();
  for (const auto& [kind, sound] : c.mouse) mouse.push_back(kind);
  out["keyCount"] = c.keys.size();
  out["mouseSounds"] = std::move(mouse);
  out["problems"] = shown_messages(c.problems, kListedProblems);
  out["problemCount"] = c.problems.size();
  out["revision"] = revision;
  return out;
}

json broken_pack_json(const BrokenPack& b) {
  const std::string folder = wire_folder_name(b.folder);
  return {{"id", "pack:" + folder}, {"folder", folder}, {"name", display_text(b.folder)}, {"error", display_text(b.reason, kShownMessageLength)}};
}

json pack_full_json(const InstalledPack& p) {
  json out = pack_description(p);
  const PackConfig& c = p.config;
  json keys = json::object();
  for (const KeySound& k : c.keys) {
    json key = json::object();
    if (k.press) key["press"] = sound_json(*k.press);
    if (k.release) key["release"] = sound_json(*k.release);
    keys[k.web_code] = std::move(key);
  }
  json mouse = json::object();
  for (const auto& [kind, sound] : c.mouse) mouse[kind] = sound_json(sound);
  json mouse_release = json::object();
  for (const auto& [kind, sound] : c.mouse_release) mouse_release[kind] = sound_json(sound);
  out["press"] = sound_json(c.press);
  out["release"] = sound_json(c.release);
  out["keys"] = std::move(keys);
  out["mouse"] = std::move(mouse);
  out["mouseRelease"] = std::move(mouse_release);
  out["problems"] = shown_messages(c.problems, c.problems.size());
  return out;
}

std::string packs_json(const std::vector<InstalledPack>& packs, const std::vector<BrokenPack>& broken) {
  json out = json::array();
  for (const InstalledPack& p : packs) out.push_back(pack_full_json(p));
  for (const BrokenPack& b : broken) out.push_back(broken_pack_json(b));
  return json_text(out);
}

std::string json_text(const json& value) { return value.dump(-1, ' ', false, json::error_handler_t::replace); }

}  // namespace sonitap::packs
