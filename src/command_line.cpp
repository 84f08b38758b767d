#include "command_line.hpp"

#include <array>

#include "project.hpp"
#include "text/display_text.hpp"

namespace sonitap {
namespace {

struct MuteFlag {
  std::string_view flag;
  MuteRequest request;
  std::string_view message;  // on the single-instance socket
};

constexpr std::array<MuteFlag, 3> kMuteFlags{{
    {"--mute", MuteRequest::Mute, "mute"},
    {"--unmute", MuteRequest::Unmute, "unmute"},
    {"--toggle-mute", MuteRequest::Toggle, "toggle-mute"},
}};

constexpr std::string_view kActivate = "activate";
constexpr std::string_view kStayHidden = "hidden";

CommandLine failed(std::string error) {
  CommandLine line;
  line.action = CommandLine::Action::Fail;
  line.error = std::move(error);
  return line;
}

}  // namespace

CommandLine parse_command_line(std::span<const std::string_view> arguments) {
  CommandLine line;
  bool help = false, version = false;
  for (const std::string_view argument : arguments) {
    if (argument == "--help" || argument == "-h") {
      help = true;
    } else if (argument == "--version" || argument == "-v") {
      version = true;
    } else if (argument == "--hidden") {
      line.hidden = true;
    } else if (const auto* flag = [&]() -> const MuteFlag* {
                 for (const MuteFlag& f : kMuteFlags)
                   if (f.flag == argument) return &f;
                 return nullptr;
               }()) {
      if (line.mute_request && *line.mute_request != flag->request)
        return failed("--mute, --unmute and --toggle-mute exclude each other");
      line.mute_request = flag->request;
    } else if (argument.starts_with("-")) {
      return failed("unknown option '" + display_text(argument) + "'");
    } else {
      return failed("unexpected argument '" + display_text(argument) + "'");
    }
  }
  if (help) line.action = CommandLine::Action::Help;
  else if (version) line.action = CommandLine::Action::Version;
  else if (line.hidden && line.mute_request)
    return failed("--hidden starts the program; the mute options only talk to a running one");
  return line;
}

std::string usage_text() {
  return "Usage: sonitap [OPTION]\n"
         "Turns typing into sound. Without options, starts Sonitap or brings its window forward.\n"
         "\n"
         "  --hidden        start without showing the main window (the status-area icon\n"
         "                  and the shortcut still work); used by Start with Desktop\n"
         "  --mute          silence the running Sonitap\n"
         "  --unmute        let the running Sonitap sound again\n"
         "  --toggle-mute   switch the running Sonitap between muted and sounding\n"
         "  -h, --help      print this help and exit\n"
         "  -v, --version   print the version and exit\n"
         "\n"
         "The mute options never start Sonitap: they exit with status 1 when it is not running.\n";
}

std::string_view hand_over_message(const CommandLine& command_line) {
  if (command_line.mute_request) {
    for (const MuteFlag& f : kMuteFlags)
      if (f.request == *command_line.mute_request) return f.message;
  }
  return command_line.hidden ? kStayHidden : kActivate;
}

HandOver read_hand_over(std::string_view message) {
  while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) message.remove_suffix(1);
  for (const MuteFlag& f : kMuteFlags)
    if (f.message == message) return {false, f.request};
  if (message == kStayHidden) return {false, std::nullopt};
  return {};
}

}  // namespace sonitap
