#include "packs/pack_config_reading.hpp"

#include <cmath>

#include "text/display_text.hpp"

namespace sonitap::packs::reading {

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

bool is_millis(const json& v) { return v.is_number() && std::isfinite(v.get<double>()) && v.get<double>() >= 0; }

std::optional<std::string> optional_string(const json& root, const char* field, std::string& out) {
  const auto it = root.find(field);
  if (it == root.end() || it->is_null()) return std::nullopt;
  if (!it->is_string()) return quoted(field) + " must be a string";
  out = it->get<std::string>();
  return std::nullopt;
}

std::optional<std::string> read_description(const json& root, PackConfig& pack) {
  for (auto [field, out] : {std::pair{"id", &pack.id}, {"name", &pack.name}, {"author", &pack.author},
                            {"icon", &pack.icon}})
    if (auto error = optional_string(root, field, *out)) return error;
  if (!pack.icon.empty() && !is_safe_file_name(pack.icon)) return "file name leaves the pack folder: " + display_text(pack.icon);
  // Tags only describe the pack: anything but strings in them is passed over.
  if (const auto tags = root.find("tags"); tags != root.end() && tags->is_array())
    for (const json& tag : *tags)
      if (tag.is_string() && pack.tags.size() < 32) pack.tags.push_back(tag.get<std::string>());
  return std::nullopt;
}

std::variant<Sound, std::string> sound_of(std::string_view file, double start_ms, double duration_ms) {
  auto names = expand_variants(file);
  if (auto* error = std::get_if<std::string>(&names)) return *error;
  Sound sound;
  for (std::string& name : std::get<std::vector<std::string>>(names))
    sound.push_back({std::move(name), start_ms, duration_ms});
  return sound;
}

std::variant<const json*, std::string> read_layout(const json& root, const char* method_field,
                                                   const char* defines_field, const std::string& sliced_file,
                                                   const char* sliced_field, PackConfig& pack) {
  const auto method = root.find(method_field);
  if (method == root.end() || !method->is_string() || (*method != "single" && *method != "multi"))
    return quoted(method_field) + " must be \"single\" or \"multi\"";
  pack.multi = *method == "multi";
  if (!pack.multi && sliced_file.empty()) return "a \"single\" pack needs its " + quoted(sliced_field);
  const auto defines = root.find(defines_field);
  if (defines == root.end() || !defines->is_object()) return quoted(defines_field) + " must be an object";
  if (defines->size() > kMaxDefines)
    return "too many " + std::string(defines_field) + " (" + std::to_string(defines->size()) + ", at most " +
           std::to_string(kMaxDefines) + ")";
  return &*defines;
}

std::optional<std::string> check_file_count(const PackConfig& pack) {
  if (pack.files().size() > kMaxPackFiles)
    return "the pack names more than " + std::to_string(kMaxPackFiles) + " files";
  return std::nullopt;
}

}  // namespace sonitap::packs::reading
