#include "packs/pack_config_parser.hpp"

#include "packs/pack_config_reading.hpp"

namespace sonitap::packs {

std::variant<PackConfig, std::string> parse_pack_config(std::string_view text) {
  const reading::json root = reading::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded()) return std::string("config.json is not valid JSON");
  if (!root.is_object()) return std::string("config.json is not a JSON object");
  auto parsed = root.contains("definitions") || root.contains("config_version") ? reading::parse_key_name_pack(root)
                                                                                 : reading::parse_scan_code_pack(root);
  if (auto* pack = std::get_if<PackConfig>(&parsed))
    if (auto error = reading::check_file_count(*pack)) return *error;
  return parsed;
}

}  // namespace sonitap::packs
