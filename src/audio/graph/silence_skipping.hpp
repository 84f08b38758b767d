#pragma once

#include <atomic>

namespace sonitap::audio {

// Whether the render thread skips work that cannot change the output in silence (a reverb
// whose input has been zero for longer than its response, voices that are not sounding,
// zeros already written). Always on in the program; tests switch it off to prove the
// output is bit-identical either way.
inline std::atomic<bool>& silence_skipping() {
  static std::atomic<bool> on{true};
  return on;
}
inline bool skip_silence() { return silence_skipping().load(std::memory_order_relaxed); }

}  // namespace sonitap::audio
