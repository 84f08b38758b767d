#pragma once

// Helpers shared by the two config.json readers: the fields every format has, file names with
// variant ranges, and the refusal texts.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "packs/pack_config.hpp"

namespace sonitap::packs::reading {

using nlohmann::json;

std::string quoted(std::string_view s);

// A finite, non-negative number of milliseconds.
bool is_millis(const json& v);

// `field` of `root` into `out` when it is there; the reason when it is not a string.
std::optional<std::string> optional_string(const json& root, const char* field, std::string& out);

// id, name, author, tags and icon, as every format writes them.
std::optional<std::string> read_description(const json& root, PackConfig& pack);

// The variants of `file` (a name, maybe with a `{N-M}` range), each as the same part of its
// file; `duration_ms` 0 is the whole file.
std::variant<Sound, std::string> sound_of(std::string_view file, double start_ms = 0, double duration_ms = 0);

// Reads the pack's layout from `method_field` ("single" or "multi") and finds its key
// definitions under `defines_field` (an object of at most kMaxDefines entries); a "single"
// pack needs `sliced_file`. The reason when any of that is wrong.
std::variant<const json*, std::string> read_layout(const json& root, const char* method_field,
                                                   const char* defines_field, const std::string& sliced_file,
                                                   const char* sliced_field, PackConfig& pack);

// The reason when the pack names more files than it may.
std::optional<std::string> check_file_count(const PackConfig& pack);

std::variant<PackConfig, std::string> parse_scan_code_pack(const json& root);
std::variant<PackConfig, std::string> parse_key_name_pack(const json& root);

}  // namespace sonitap::packs::reading
