#pragma once

// A pack's .zip: its entries listed from the archive's directory without inflating
// anything, then only the wanted files unpacked.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <variant>

#include "packs/pack_source.hpp"

namespace sonitap::packs {

// Every entry of the .zip, each checked (see EntryList), or the reason it is refused.
std::variant<SourceEntries, std::string> list_zip(const std::filesystem::path& zip);

// Unpacks the entries named in `wanted` into `target`, keeping their paths.
std::optional<std::string> unpack_zip_files(const std::filesystem::path& zip,
                                            const std::set<std::string>& wanted,
                                            const std::filesystem::path& target,
                                            const CopyWatcher& watch);

}  // namespace sonitap::packs
