#pragma once

// Writes an installed pack back out as a .zip people can share: its folder's regular files
// under one top folder, so importing the .zip gives the same pack again.

#include <filesystem>
#include <optional>
#include <string>

namespace sonitap::packs {

// Nothing on success, otherwise the reason; `zip` is then left as it was.
std::optional<std::string> export_zip(const std::filesystem::path& pack_folder, const std::string& top_folder,
                                      const std::filesystem::path& zip);

}  // namespace sonitap::packs
