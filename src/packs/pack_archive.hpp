#pragma once

// Unpacks a .zip of a pack into an empty folder. Refused, with nothing kept: entries that
// would land outside the folder (absolute names, ".."), links and other special files,
// files over 50 MB, and archives of more than 5000 entries.

#include <filesystem>
#include <optional>
#include <string>

namespace sonitap::packs {

inline constexpr std::size_t kMaxArchiveEntries = 5000;

// Nothing on success, otherwise the reason. `target` must exist and be empty.
std::optional<std::string> unpack_zip(const std::filesystem::path& zip, const std::filesystem::path& target);

}  // namespace sonitap::packs
