// The key sound table the page hands over ("keys BUS ENABLED CAPTURE WHEEL_MS", then sound,
// key and mouse lines), installed and played: every value that passes the parser must be
// safe for the voices on the render thread.

#include <cstdint>
#include <string_view>

#include "audio_rig.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!text.starts_with("keys ")) return -1;
  sonitap::fuzz::AudioRig rig;
  if (rig.send(text).ok) rig.play();
  return 0;
}
