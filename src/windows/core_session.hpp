#pragma once

// A key-sound session in the audio protocol's own form: the messages the page sends the
// host's audio facility, one after another, separated by an empty line (a batch of graph
// commands is one message of several lines, and so is the "keys" table). Lines starting
// with "#" before a message are comments. sonitap-core.exe plays one at start: the
// built-in default profile's, or one given with --key-table.

#include <string>
#include <string_view>
#include <vector>

#include "audio/service/host_audio_service.hpp"

namespace sonitap::windows {

std::vector<std::string> split_session(std::string_view text);

// Hands every message to `service` in order, waiting for each reply: the problems seen, one
// line each ("load 3 /sounds/x.wav: HTTP 404", "keys: <reason>"), whether a key sound table
// was taken, and whether the host now plays input itself.
struct SessionOutcome {
  std::vector<std::string> problems;
  bool table_accepted = false;
  bool engaged = false;
};
SessionOutcome play_session(audio::HostAudioService& service, const std::vector<std::string>& messages);

}  // namespace sonitap::windows
