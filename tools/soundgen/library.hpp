// Renders, masters and encodes the whole library.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace soundgen {

struct LibraryFile {
  std::string path;  // relative to the ui/ folder, e.g. "sounds/tabla/alpha.wav"
  std::vector<std::uint8_t> bytes;
};

// Every file of the library, in memory. `only` limits the work to the named
// profiles (and "om" for the loops); empty means everything.
std::vector<LibraryFile> build_library(const std::vector<std::string>& only = {});

// Writes the files below `ui_dir`, creating folders as needed.
void write_library(const std::filesystem::path& ui_dir, const std::vector<LibraryFile>& files);

}  // namespace soundgen
