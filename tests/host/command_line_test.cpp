// The command line: what each form asks for, which forms fail, and how a later start's
// request travels to the running instance.

#include "command_line.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace sonitap {
namespace {

CommandLine parse(std::vector<std::string_view> arguments) { return parse_command_line(arguments); }

TEST(CommandLine, EachFormAsksForItsAction) {
  using Action = CommandLine::Action;
  struct Case {
    std::vector<std::string_view> arguments;
    Action action;
    bool hidden;
    std::optional<MuteRequest> request;
  };
  const Case cases[] = {
      {{}, Action::Run, false, std::nullopt},
      {{"--help"}, Action::Help, false, std::nullopt},
      {{"-h"}, Action::Help, false, std::nullopt},
      {{"--version"}, Action::Version, false, std::nullopt},
      {{"-v"}, Action::Version, false, std::nullopt},
      {{"--version", "--help"}, Action::Help, false, std::nullopt},
      {{"--hidden"}, Action::Run, true, std::nullopt},
      {{"--mute"}, Action::Run, false, MuteRequest::Mute},
      {{"--unmute"}, Action::Run, false, MuteRequest::Unmute},
      {{"--toggle-mute", "--toggle-mute"}, Action::Run, false, MuteRequest::Toggle},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : std::string(c.arguments.front()));
    const CommandLine line = parse(c.arguments);
    EXPECT_EQ(line.action, c.action) << line.error;
    EXPECT_EQ(line.hidden, c.hidden);
    EXPECT_EQ(line.mute_request, c.request);
  }
}

TEST(CommandLine, UnknownOrConflictingArgumentsFailWithOneLine) {
  const std::pair<std::vector<std::string_view>, std::string> cases[] = {
      {{"--frobnicate"}, "unknown option '--frobnicate'"},
      {{"-x", "--help"}, "unknown option '-x'"},
      {{"--help", "-x"}, "unknown option '-x'"},
      {{"file.txt"}, "unexpected argument 'file.txt'"},
      {{"--mute", "--unmute"}, "--mute, --unmute and --toggle-mute exclude each other"},
      {{"--hidden", "--toggle-mute"}, "--hidden starts the program; the mute options only talk to a running one"},
      {{"--HELP"}, "unknown option '--HELP'"},
      // The argument is echoed to a terminal: its escape codes and controls are not.
      {{"--\x1B]0;owned\x07x"}, "unknown option '--]0;ownedx'"},
      {{"\x1B[2J\t\xE2\x80\xAE" "file"}, "unexpected argument '[2Jfile'"},
      {{std::string_view("\xC2\x9B" "31m")}, "unexpected argument '31m'"},
  };
  for (const auto& [arguments, error] : cases) {
    const CommandLine line = parse(arguments);
    EXPECT_EQ(line.action, CommandLine::Action::Fail);
    EXPECT_EQ(line.error, error);
    EXPECT_EQ(line.error.find('\n'), std::string::npos);
  }
}

TEST(CommandLine, UsageNamesEveryOption) {
  const std::string usage = usage_text();
  for (const char* option : {"--hidden", "--mute", "--unmute", "--toggle-mute", "--help", "--version", "-h,", "-v,"})
    EXPECT_NE(usage.find(option), std::string::npos) << option;
}

TEST(CommandLine, HandOverCarriesTheRequestToTheRunningInstance) {
  struct Case {
    std::vector<std::string_view> arguments;
    bool show_window;
    std::optional<MuteRequest> request;
  };
  const Case cases[] = {
      {{}, true, std::nullopt},
      {{"--hidden"}, false, std::nullopt},
      {{"--mute"}, false, MuteRequest::Mute},
      {{"--unmute"}, false, MuteRequest::Unmute},
      {{"--toggle-mute"}, false, MuteRequest::Toggle},
  };
  for (const Case& c : cases) {
    const HandOver hand_over = read_hand_over(hand_over_message(parse(c.arguments)));
    EXPECT_EQ(hand_over.show_window, c.show_window);
    EXPECT_EQ(hand_over.mute_request, c.request);
  }
  // A message this program does not know is a plain start.
  EXPECT_TRUE(read_hand_over("something-new").show_window);
  EXPECT_TRUE(read_hand_over("").show_window);
}

}  // namespace
}  // namespace sonitap
