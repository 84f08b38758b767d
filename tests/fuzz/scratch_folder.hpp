#pragma once

// A private folder for a harness's files, in memory where the system offers it (/dev/shm),
// removed when the harness ends.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace sonitap::fuzz {

inline const std::filesystem::path& scratch_folder() {
  struct Folder {
    std::filesystem::path path;
    Folder() {
      const char* base = std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : std::getenv("TMPDIR");
      std::string pattern = std::string(base ? base : "/tmp") + "/sonitap-fuzz-XXXXXX";
      if (!mkdtemp(pattern.data())) std::abort();
      path = pattern;
    }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

}  // namespace sonitap::fuzz
