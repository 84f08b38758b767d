#pragma once

// Checks a pack folder on disk: its config.json and every file it names. Files must be
// regular files (no links), inside the folder, at most kMaxFileBytes each and kMaxPackBytes
// together, and each audio file's header (read whatever the check) must declare a known
// format, a sample rate in range and lengths within the pack's budget, all before anything
// is decoded; a slice may not start past the end its file's header declares. The full
// check then decodes every file and keeps every slice inside its file. A named file that
// is not there is noted in the pack's `problems` ("release/ENTER.mp3 is missing") and plays
// as silence; the pack is refused only when nothing of it could play. An icon that is not a
// small picture is noted and dropped.

#include <filesystem>
#include <functional>
#include <string>
#include <variant>

#include "packs/pack_config.hpp"
#include "packs/pack_limits.hpp"

namespace sonitap::packs {

// Light: everything but decoding (a pack listed in the packs folder); Full: decoded too (an import).
enum class Check { Light, Full };

// Told after each file of a full check (files checked, files in all); false stops the check.
using CheckWatcher = std::function<bool(std::size_t checked, std::size_t files)>;

std::variant<PackConfig, std::string> check_pack_folder(const std::filesystem::path& folder, Check depth,
                                                        const CheckWatcher& watch = {});

// `name` inside `folder` when it is a regular file there, reached without following a link.
std::optional<std::filesystem::path> pack_file(const std::filesystem::path& folder, std::string_view name);

// The refusal of a pack whose files come to `bytes`, over kMaxPackBytes.
std::string too_many_bytes(std::uintmax_t bytes);

// The config.json of a pack folder, read and parsed.
std::variant<PackConfig, std::string> read_pack_config(const std::filesystem::path& folder);

}  // namespace sonitap::packs
