#include "sound_card.hpp"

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

}  // namespace sonitap
