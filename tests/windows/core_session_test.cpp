#include "windows/core_session.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "audio/output/null_output.hpp"
#include "windows/default_session.hpp"

namespace sonitap::windows {
namespace {

TEST(CoreSession, SplitsMessagesAtEmptyLinesAndDropsLeadingComments) {
  const struct {
    const char* name;
    std::string_view text;
    std::vector<std::string> messages;
  } cases[] = {
      {"one request", "open\n", {"open"}},
      {"a batch keeps its lines", "create 1 gain\nconnect 1 0\n\nopen", {"create 1 gain\nconnect 1 0", "open"}},
      {"comments before a message", "# about\n# more\n\nopen\n\n# again\nresume\n", {"open", "resume"}},
      {"Windows line ends and extra empty lines", "open\r\n\r\n\r\nkeys 1 1 1 35\r\nsound 1 any 2\r\n",
       {"open", "keys 1 1 1 35\nsound 1 any 2"}},
      {"nothing", "\n\n# only a comment\n", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(split_session(c.text), c.messages) << c.name;
}

struct Service {
  audio::HostAudioService service{[](std::string_view) { return std::nullopt; },
                                  std::make_unique<audio::NullOutput>(), 44100, nullptr,
                                  [](std::string_view code) -> std::optional<std::uint16_t> {
                                    if (code == "KeyA") return 0x41;
                                    return std::nullopt;
                                  }};
};

TEST(CoreSession, PlaysTheMessagesAndReportsWhatFailed) {
  Service s;
  const auto outcome = play_session(
      s.service, {"open", "create 2 gain\nconnect 2 0", "load 3 /sounds/missing.wav", "tone 4 square 800 0.5 0.03",
                  "keys 2 1 1 35\nsound 1 any 3\nkey KeyA 1 1 0 - 0 1 0 4 -"});
  EXPECT_EQ(outcome.problems, std::vector<std::string>{"load 3 /sounds/missing.wav: HTTP 404"});
  EXPECT_TRUE(outcome.table_accepted);
  EXPECT_TRUE(outcome.engaged);
}

TEST(CoreSession, ARefusedTableIsNamedAndNotTaken) {
  Service s;
  const auto outcome = play_session(s.service, {"open", "keys 2 1 1 35\nkey KeyA 9 1 0 - 0 0 0 0 -"});
  ASSERT_EQ(outcome.problems.size(), 1u);
  EXPECT_TRUE(outcome.problems[0].starts_with("keys: ")) << outcome.problems[0];
  EXPECT_FALSE(outcome.table_accepted);
  EXPECT_FALSE(outcome.engaged);
}

// The built-in session is whole: the host takes its table and every file it loads is in
// the sound library.
TEST(CoreSession, TheDefaultSessionLoadsFromTheLibraryAndSetsATable) {
  const auto messages = split_session(kDefaultSession);
  ASSERT_FALSE(messages.empty());
  int loads = 0;
  for (const auto& message : messages) {
    if (!message.starts_with("load ")) continue;
    ++loads;
    const std::string path = message.substr(message.find('/'));
    EXPECT_TRUE(path.starts_with("/sounds/")) << message;
    EXPECT_TRUE(std::filesystem::is_regular_file(std::filesystem::path(SONITAP_SOUND_LIBRARY) / path.substr(8)))
        << message;
  }
  EXPECT_GT(loads, 0);
  EXPECT_TRUE(messages.back().starts_with("keys ")) << messages.back();
}

}  // namespace
}  // namespace sonitap::windows
