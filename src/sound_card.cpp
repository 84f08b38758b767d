#include "sound_card.hpp"

#include <stdlib.h>

#include <fstream>
#include <string>

namespace sonitap {

bool sound_card_present(const std::filesystem::path& pcm_list) {
  std::ifstream in(pcm_list);
  std::string line;
  while (std::getline(in, line))
    if (line.find(": playback ") != std::string::npos) return true;
  return false;
}

void quiet_web_view_sound_libraries(const std::filesystem::path& pcm_list) {
  constexpr int kKeepTheUsers = 0;
  ::setenv("ALSOFT_LOGLEVEL", "0", kKeepTheUsers);
  if (!sound_card_present(pcm_list)) ::setenv("ALSOFT_DRIVERS", "null", kKeepTheUsers);
}

}  // namespace sonitap
