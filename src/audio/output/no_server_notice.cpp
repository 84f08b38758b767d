#include "audio/output/no_server_notice.hpp"

#include <atomic>
#include <cstdio>

namespace sonitap::audio {

void tell_no_sound_server_once() {
  static std::atomic_flag told = ATOMIC_FLAG_INIT;
  if (told.test_and_set()) return;
  std::fputs("sonitap: no sound server found (PulseAudio or PipeWire); Sonitap uses one as soon as it starts\n",
             stderr);
}

}  // namespace sonitap::audio
