#pragma once

// Writes an installed pack back out as a .zip people can share: its config.json, the files
// it plays and its icon, under one top folder, so importing the .zip gives the same pack
// again. Nothing else in the folder goes in, and no link is followed. The .zip is written
// into a new file beside the target, created exclusively (never through a link someone
// placed there), and renamed over the target only once it is whole.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sonitap::packs {

// Told how far the export has come (0-100); false cancels it.
using ExportWatcher = std::function<bool(int percent)>;

// The reason an export ended when the watcher asked it to.
inline constexpr std::string_view kExportStopped = "the export was cancelled";

// Nothing on success, otherwise the reason; `zip` is then left as it was.
std::optional<std::string> export_zip(const std::filesystem::path& pack_folder, const std::string& top_folder,
                                      const std::filesystem::path& zip, const ExportWatcher& watch = {});

}  // namespace sonitap::packs
