#pragma once

// Reads a pack's config.json in either format (scan codes, or key names with its version).

#include <string>
#include <string_view>
#include <variant>

#include "packs/pack_config.hpp"

namespace sonitap::packs {

// The config, or the reason it is refused.
std::variant<PackConfig, std::string> parse_pack_config(std::string_view json_text);

}  // namespace sonitap::packs
