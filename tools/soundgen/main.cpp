// soundgen <ui-dir> [profile...]
// Synthesizes the sound library into <ui-dir>/sounds/<profile>/ and the Om loops
// into <ui-dir>/public/. Naming profiles (or "om") regenerates only those.
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "library.hpp"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: soundgen <ui-dir> [profile|om ...]\n");
    return 2;
  }
  try {
    const std::vector<std::string> only(argv + 2, argv + argc);
    const auto files = soundgen::build_library(only);
    soundgen::write_library(argv[1], files);
    std::printf("soundgen: wrote %zu files under %s\n", files.size(), argv[1]);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "soundgen: %s\n", e.what());
    return 1;
  }
  return 0;
}
