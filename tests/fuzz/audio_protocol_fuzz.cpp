// The page's audio messages (requests, and batches of graph commands one per line), several
// in a row separated by NUL bytes, each followed by a render step, then key input played.

#include <cstdint>
#include <string_view>

#include "audio_rig.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  sonitap::fuzz::AudioRig rig;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    rig.send(rest.substr(0, end));
    rig.render();
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  rig.play();
  return 0;
}
