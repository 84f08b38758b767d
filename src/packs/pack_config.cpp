#include "packs/pack_config.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <nlohmann/json.hpp>

namespace sonitap::packs {
namespace {

using nlohmann::json;

std::optional<std::uint32_t> decimal_code(const std::string& text) {
  std::uint32_t code = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, code);
  if (ec != std::errc{} || ptr != end || text.empty()) return std::nullopt;
  return code;
}

bool is_millis(const json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0; }

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

}  // namespace

std::vector<std::string> PackConfig::files() const {
  std::vector<std::string> out;
  auto add = [&out](const std::string& f) {
    if (!f.empty() && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  };
  add(sound);
  add(soundup);
  for (const KeySound& k : keys) add(k.file);
  return out;
}

bool is_safe_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::variant<PackConfig, std::string> parse_pack_config(std::string_view text) {
  const json root = json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return std::string("config.json is not valid JSON");
  if (!root.is_object()) return std::string("config.json is not a JSON object");

  PackConfig pack;
  auto optional_string = [&root](const char* field, std::string& out) -> std::optional<std::string> {
    const auto it = root.find(field);
    if (it == root.end() || it->is_null()) return std::nullopt;
    if (!it->is_string()) return quoted(field) + " must be a string";
    out = it->get<std::string>();
    return std::nullopt;
  };
  for (auto [field, out] : {std::pair{"id", &pack.id}, {"name", &pack.name}, {"sound", &pack.sound},
                            {"soundup", &pack.soundup}})
    if (auto error = optional_string(field, *out)) return *error;

  const auto type = root.find("key_define_type");
  if (type == root.end() || !type->is_string() || (*type != "single" && *type != "multi"))
    return std::string("\"key_define_type\" must be \"single\" or \"multi\"");
  pack.multi = *type == "multi";
  if (!pack.multi && pack.sound.empty()) return std::string("a \"single\" pack needs its \"sound\" file");
  for (const std::string* f : {&pack.sound, &pack.soundup})
    if (!f->empty() && !is_safe_file_name(*f)) return "file name leaves the pack folder: " + *f;

  const auto defines = root.find("defines");
  if (defines == root.end() || !defines->is_object()) return std::string("\"defines\" must be an object");
  if (defines->size() > kMaxDefines)
    return "too many defines (" + std::to_string(defines->size()) + ", at most " + std::to_string(kMaxDefines) + ")";

  // In code order, so a key's own code wins over its navigation-block alternate.
  std::map<std::uint32_t, const json*> by_code;
  for (const auto& [name, value] : defines->items()) {
    const auto code = decimal_code(name);
    if (!code) continue;
    const json* v = &value;
    // Malformed values are refused even for codes the table does not know.
    if (pack.multi) {
      if (!v->is_null() && !v->is_string()) return "key " + name + ": expected a file name or null";
      if (v->is_string() && !is_safe_file_name(v->get<std::string>()))
        return "file name leaves the pack folder: " + v->get<std::string>();
    } else if (!v->is_null() && !(v->is_array() && v->size() == 2 && is_millis((*v)[0]) && is_millis((*v)[1]))) {
      return "key " + name + ": a slice must be [start_ms, duration_ms]";
    }
    by_code.emplace(*code, v);
  }
  for (const auto& [code, value] : by_code) {
    const auto key = pack_key(code);
    if (!key) continue;
    const bool taken = std::any_of(pack.keys.begin(), pack.keys.end(),
                                   [&](const KeySound& k) { return k.key.web_code == key->web_code; });
    if (taken) continue;
    KeySound sound{*key};
    if (value->is_string()) sound.file = value->get<std::string>();
    if (value->is_array()) {
      sound.start_ms = (*value)[0].get<double>();
      sound.duration_ms = (*value)[1].get<double>();
    }
    pack.keys.push_back(std::move(sound));
  }
  return pack;
}

}  // namespace sonitap::packs
