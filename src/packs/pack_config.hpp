#pragma once

// A sound pack's config.json, read and checked without touching any file: the pack's name,
// its kind ("single": slices of one file; "multi": one file per key) and its key defines
// mapped through the scan-code table. Codes the table does not know are skipped.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "packs/pack_key_codes.hpp"

namespace sonitap::packs {

inline constexpr std::size_t kMaxDefines = 2000;

// Where a key's sound is: a slice of the pack's `sound` file ("single"), or a file of
// its own ("multi"). A key defined as null has neither and makes no sound.
struct KeySound {
  PackKey key;
  std::string file{};     // "multi" only; empty for no sound
  double start_ms = 0;    // "single" only
  double duration_ms = 0;
};

struct PackConfig {
  std::string id;    // may be empty
  std::string name;  // may be empty: the folder name stands in
  bool multi = false;
  std::string sound;    // "single": the file sliced by the defines
  std::string soundup;  // optional: the file for key releases
  std::vector<KeySound> keys;  // one per key, in pack code order

  // Every file the pack names, each once.
  std::vector<std::string> files() const;
};

// A file name a pack may use: relative, inside the pack folder, no "..", no backslash.
bool is_safe_file_name(std::string_view name);

// The config, or the reason it is refused.
std::variant<PackConfig, std::string> parse_pack_config(std::string_view json_text);

}  // namespace sonitap::packs
