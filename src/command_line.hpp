#pragma once

// The program's command line: help and version, starting hidden, and the mute requests a
// desktop keyboard shortcut can send to the running instance.

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sonitap {

// What a running instance is asked to do by a later start.
enum class MuteRequest { Mute, Unmute, Toggle };

struct CommandLine {
  enum class Action { Run, Help, Version, Fail };
  Action action = Action::Run;
  bool hidden = false;                     // start without showing the main window
  std::optional<MuteRequest> mute_request;  // only sent to a running instance
  std::string error;                        // Fail: the one-line reason
};

// Reads the arguments after the program name. Help and version win over everything else
// that is valid; an unknown or misplaced argument fails.
CommandLine parse_command_line(std::span<const std::string_view> arguments);

// The usage text printed by --help (and after an error).
std::string usage_text();

// The hand-over message for a start with `command_line`, and back; unknown messages are
// treated as a plain start.
std::string_view hand_over_message(const CommandLine& command_line);
struct HandOver {
  bool show_window = true;
  std::optional<MuteRequest> mute_request;
};
HandOver read_hand_over(std::string_view message);

}  // namespace sonitap
