// Scan-code packs: "key_define_type" "single" (slices of one file) or "multi" (a file per
// key), `defines` keyed by PC scan codes, "<code>-up" for a key's own release, `soundup`
// for the others, `{N-M}` ranges for variants (`version` 2 writes them; 1 reads the same).

#include <charconv>
#include <map>

#include "packs/pack_config_reading.hpp"
#include "packs/pack_key_codes.hpp"
#include "packs/pack_limits.hpp"

namespace sonitap::packs::reading {
namespace {

constexpr std::string_view kUpSuffix = "-up";

struct DefineName {
  std::uint32_t code;
  bool up;
};

std::optional<DefineName> define_name(std::string_view text) {
  const bool up = text.size() > kUpSuffix.size() && text.ends_with(kUpSuffix);
  if (up) text.remove_suffix(kUpSuffix.size());
  std::uint32_t code = 0;
  const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), code);
  if (ec != std::errc{} || ptr != text.data() + text.size() || text.empty()) return std::nullopt;
  return DefineName{code, up};
}

}  // namespace

std::variant<PackConfig, std::string> parse_scan_code_pack(const json& root) {
  PackConfig pack;
  pack.format = "scan-codes";
  if (auto error = read_description(root, pack)) return *error;
  std::string sound, soundup;
  for (auto [field, out] : {std::pair{"sound", &sound}, {"soundup", &soundup}})
    if (auto error = optional_string(root, field, *out)) return *error;
  if (const auto version = root.find("version");
      version != root.end() && !version->is_number() && !version->is_string() && !version->is_null())
    return std::string("\"version\" must be a number or a string");

  const auto layout = read_layout(root, "key_define_type", "defines", sound, "sound", pack);
  if (auto* error = std::get_if<std::string>(&layout)) return *error;
  const json* defines = std::get<const json*>(layout);

  // In code order, presses before releases, so a key's own code wins over its
  // navigation-block alternate.
  std::map<std::pair<std::uint32_t, bool>, std::pair<std::string, const json*>> by_code;
  for (const auto& [name, value] : defines->items()) {
    const auto define = define_name(name);
    if (!define) {
      ++pack.ignored_keys;
      continue;
    }
    // Malformed values are refused even for codes the table does not know.
    if (pack.multi) {
      if (!value.is_null() && !value.is_string()) return "key " + name + ": expected a file name or null";
    } else if (!value.is_null() && !(value.is_array() && value.size() == 2 && is_millis(value[0]) && is_millis(value[1]))) {
      return "key " + name + ": a slice must be [start_ms, duration_ms]";
    }
    by_code.emplace(std::pair{define->code, define->up}, std::pair{name, &value});
  }

  // A "single" pack's releases are slices of `soundup` when it has one, else of `sound`.
  const std::string& sliced_up = soundup.empty() ? sound : soundup;
  std::map<std::string_view, std::size_t> index;
  for (const auto& [define, entry] : by_code) {
    const auto& [code, up] = define;
    const json& value = *entry.second;
    const auto key = pack_key(code);
    if (!key) {
      ++pack.ignored_keys;
      continue;
    }
    auto [it, fresh] = index.try_emplace(key->web_code, pack.keys.size());
    if (fresh) pack.keys.push_back({std::string(key->web_code)});
    std::optional<Sound>& slot = up ? pack.keys[it->second].release : pack.keys[it->second].press;
    if (slot) continue;  // the key's own code came first

    if (value.is_array() && (value[0].get<double>() > kMaxSliceMs || value[1].get<double>() > kMaxSliceMs)) {
      // Costs this key only, noted on the pack.
      pack.problems.push_back(std::string(key->web_code) + ": a slice may start and last at most an hour");
      continue;
    }
    std::variant<Sound, std::string> made = Sound{};
    if (value.is_string()) made = sound_of(value.get<std::string>());
    if (value.is_array() && value[1].get<double>() > 0)
      made = sound_of(up ? sliced_up : sound, value[0].get<double>(), value[1].get<double>());
    if (auto* error = std::get_if<std::string>(&made)) return *error;
    slot = std::get<Sound>(std::move(made));
  }

  if (pack.multi) {
    for (auto [file, out] : {std::pair{&sound, &pack.press}, {&soundup, &pack.release}}) {
      if (file->empty()) continue;
      auto made = sound_of(*file);
      if (auto* error = std::get_if<std::string>(&made)) return *error;
      *out = std::get<Sound>(std::move(made));
    }
  } else if (!soundup.empty()) {
    // Keys without a release of their own: `soundup` cut like their press.
    for (KeySound& key : pack.keys) {
      if (key.release || !key.press || key.press->empty()) continue;
      auto made = sound_of(soundup, key.press->front().start_ms, key.press->front().duration_ms);
      if (auto* error = std::get_if<std::string>(&made)) return *error;
      key.release = std::get<Sound>(std::move(made));
    }
  }
  if (!pack.multi) {
    auto checked = sound_of(sound);  // the sliced file's own name may hold a bad range
    if (auto* error = std::get_if<std::string>(&checked)) return *error;
  }
  return pack;
}

}  // namespace sonitap::packs::reading
