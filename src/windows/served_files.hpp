#pragma once

// The files a key-sound session may load, by the paths the page uses: "/sounds/..." from
// the sound library beside the program, "/packs/FOLDER/FILE" from the packs folder.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

namespace sonitap::windows {

struct ServedFolders {
  std::filesystem::path sounds;  // holds the library's profile folders
  std::filesystem::path packs;   // holds one folder per installed pack
};

// The file `path` names, or nothing for any other path: one that leaves its folder ("..",
// an absolute or drive-relative part, a backslash, a colon) or names no regular file.
std::optional<std::filesystem::path> served_file(const ServedFolders& folders, std::string_view path);

// Its content, when it is a file of at most `max_bytes`.
std::optional<std::vector<std::uint8_t>> read_served_file(const ServedFolders& folders, std::string_view path,
                                                          std::uintmax_t max_bytes);

}  // namespace sonitap::windows
