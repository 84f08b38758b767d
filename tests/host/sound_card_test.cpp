// Whether the kernel lists a sound card the web view could play through without a server.

#include "sound_card.hpp"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "commands.hpp"
#include "fake_shell.hpp"

namespace sonitap {
namespace {

TEST(SoundCard, PresentOnlyWithAPlaybackDevice) {
  struct Case {
    const char* pcm_list;  // null: no list at all (no sound driver)
    bool present;
  };
  const Case cases[] = {
      {"00-00: ALC257 Analog : ALC257 Analog : playback 1 : capture 1\n"
       "00-03: HDMI 0 : HDMI 0 : playback 1\n",
       true},
      {"01-00: USB Audio : USB Audio : playback 1\n", true},
      {"00-00: Webcam Mic : USB Audio : capture 1\n", false},
      {"", false},
      {nullptr, false},
  };
  const auto list = std::filesystem::path(::testing::TempDir()) /
                    ("sonitap-pcm-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcm_list ? c.pcm_list : "(no list)");
    std::filesystem::remove(list);
    if (c.pcm_list) std::ofstream(list) << c.pcm_list;
    EXPECT_EQ(sound_card_present(list), c.present);
  }
  std::filesystem::remove(list);
}

TEST(SoundCard, TheWebViewsSoundLibrariesStayQuietAndKeepTheUsersSettings) {
  struct Case {
    const char* pcm_list;
    const char* users_drivers;  // null: not set
    const char* drivers;        // what the web view inherits; null: not set
  };
  const Case cases[] = {
      {"00-00: ALC257 Analog : ALC257 Analog : playback 1 : capture 1\n", nullptr, nullptr},
      {"00-00: Webcam Mic : USB Audio : capture 1\n", nullptr, "null"},
      {"", "pulse,alsa", "pulse,alsa"},
  };
  const auto list = std::filesystem::path(::testing::TempDir()) /
                    ("sonitap-pcm-quiet-" + std::to_string(::getpid()));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pcm_list);
    ::unsetenv("ALSOFT_LOGLEVEL");
    ::unsetenv("ALSOFT_DRIVERS");
    if (c.users_drivers) ::setenv("ALSOFT_DRIVERS", c.users_drivers, 1);
    std::ofstream(list) << c.pcm_list;
    quiet_web_view_sound_libraries(list);
    EXPECT_STREQ(std::getenv("ALSOFT_LOGLEVEL"), "0");
    const char* drivers = std::getenv("ALSOFT_DRIVERS");
    if (c.drivers) EXPECT_STREQ(drivers, c.drivers);
    else EXPECT_EQ(drivers, nullptr);
  }
  ::unsetenv("ALSOFT_LOGLEVEL");
  ::unsetenv("ALSOFT_DRIVERS");
  std::filesystem::remove(list);
}

TEST(SoundCard, ThePageAsksThroughACommand) {
  testing::FakeApp app;
  EXPECT_EQ(run_command(app, app.main(), nullptr, "get_sound_card_present", "{}"),
            shell::Reply::value(sound_card_present() ? "true" : "false"));
}

}  // namespace
}  // namespace sonitap
