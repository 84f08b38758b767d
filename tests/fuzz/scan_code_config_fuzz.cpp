// Scan-code pack configs ("key_define_type", "defines" by PC scan code, `{N-M}` ranges).

#include <cstdint>
#include <variant>

#include "pack_config_check.hpp"
#include "packs/pack_config_reading.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonitap::packs;
  const auto root = reading::json::parse(data, data + size, nullptr, /*allow_exceptions=*/false);
  if (root.is_discarded() || !root.is_object()) return -1;
  auto parsed = reading::parse_scan_code_pack(root);
  if (auto* pack = std::get_if<PackConfig>(&parsed); pack && !reading::check_file_count(*pack))
    sonitap::fuzz::check_accepted(*pack);
  return 0;
}
