// The command line: arguments separated by NUL bytes, and the hand-over message a later start
// sends the running instance, read back as the running instance reads it.

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "command_line.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonitap;
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::vector<std::string_view> arguments;
  while (!rest.empty()) {
    const std::size_t end = rest.find('\0');
    arguments.push_back(rest.substr(0, end));
    rest.remove_prefix(end == std::string_view::npos ? rest.size() : end + 1);
  }
  const CommandLine line = parse_command_line(arguments);
  if ((line.action == CommandLine::Action::Fail) == line.error.empty()) std::abort();
  if (line.action == CommandLine::Action::Run) {
    // What a later start asks for is what the running instance hears.
    const HandOver heard = read_hand_over(hand_over_message(line));
    if (heard.mute_request != line.mute_request) std::abort();
    if (heard.show_window != (!line.hidden && !line.mute_request)) std::abort();
  }
  return 0;
}
