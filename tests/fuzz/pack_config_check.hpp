#pragma once

// What every config harness asks of a pack config the parser accepted: the rules the rest of
// the program relies on. A broken rule aborts, which the fuzzer reports as a crash.

#include <cstdlib>

#include "packs/pack_config.hpp"

namespace sonitap::fuzz {

inline void require(bool rule) {
  if (!rule) std::abort();
}

inline void check_accepted(packs::PackConfig& pack) {
  const auto files = pack.files();
  require(files.size() <= packs::kMaxPackFiles);
  for (const std::string& file : files) require(packs::is_safe_file_name(file));
  require(pack.icon.empty() || packs::is_safe_file_name(pack.icon));
  const auto clip_ok = [](const packs::Clip& clip) { return clip.start_ms >= 0 && clip.duration_ms >= 0; };
  for (const auto& key : pack.keys)
    for (const auto* sound : {&key.press, &key.release})
      if (*sound)
        for (const auto& clip : **sound) require(clip_ok(clip));
  // A missing file plays as silence: dropping every file leaves nothing to play.
  pack.playable();
  for (const std::string& file : files) pack.drop_file(file);
  require(!pack.playable() || files.empty());
}

}  // namespace sonitap::fuzz
