#pragma once

// Checks a pack folder on disk: its config.json and every file it names. Files must be
// regular files (no links), inside the folder, at most 50 MB; the full check also decodes
// each one and keeps every slice inside its file. A named file that is not there is noted
// in the pack's `problems` ("release/ENTER.mp3 is missing") and plays as silence; the pack
// is refused only when nothing of it could play. An icon that is not a small picture is
// noted and dropped.

#include <filesystem>
#include <string>
#include <variant>

#include "packs/pack_config.hpp"

namespace sonitap::packs {

inline constexpr std::uintmax_t kMaxFileBytes = 50u * 1024 * 1024;

enum class Check { Light, Full };

std::variant<PackConfig, std::string> check_pack_folder(const std::filesystem::path& folder, Check depth);

// `name` inside `folder` when it is a regular file there, reached without following a link.
std::optional<std::filesystem::path> pack_file(const std::filesystem::path& folder, std::string_view name);

}  // namespace sonitap::packs
