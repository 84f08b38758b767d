// "Start with Desktop": where the entry lives, what it says, and that every failure leaves a
// message and the real state. The tests run as root, so broken folders are made with files
// standing where folders should be, which no permission can get past.

#include "autostart.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "commands.hpp"
#include "fake_shell.hpp"

namespace sonitap {
namespace {

namespace fs = std::filesystem;

// A fresh folder under the test's temporary folder, removed afterwards.
class TempFolder {
 public:
  TempFolder() {
    std::string name = (fs::path(::testing::TempDir()) / "sonitap-autostart-XXXXXX").string();
    path_ = ::mkdtemp(name.data());
  }
  ~TempFolder() { fs::remove_all(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

const autostart::Outcome kOff{false, std::nullopt};
const autostart::Outcome kOn{true, std::nullopt};

std::string contents(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }

std::string exec_line(const std::string& text) {
  const auto start = text.find("\nExec=");
  if (start == std::string::npos) return {};
  return text.substr(start + 1, text.find('\n', start + 1) - start - 1);
}

TEST(Autostart, EntryPathFollowsTheBaseDirectoryRules) {
  struct Case {
    const char* xdg_config_home;
    const char* home;
    std::optional<fs::path> expected;
  };
  const Case cases[] = {
      {"/cfg", "/home/u", fs::path("/cfg/autostart/sonitap.desktop")},
      {nullptr, "/home/u", fs::path("/home/u/.config/autostart/sonitap.desktop")},
      {"", "/home/u", fs::path("/home/u/.config/autostart/sonitap.desktop")},
      {"relative/cfg", "/home/u", fs::path("/home/u/.config/autostart/sonitap.desktop")},
      {"/cfg", nullptr, fs::path("/cfg/autostart/sonitap.desktop")},
      {nullptr, nullptr, std::nullopt},
      {"relative", "also-relative", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.xdg_config_home ? c.xdg_config_home : "(unset)") + " " +
                 (c.home ? c.home : "(unset)"));
    EXPECT_EQ(autostart::entry_path(c.xdg_config_home, c.home), c.expected);
  }
}

TEST(Autostart, ExecLineQuotesAndEscapesThePath) {
  struct Case {
    const char* program;
    const char* exec;  // empty: the entry cannot be written
  };
  const Case cases[] = {
      {"/usr/bin/sonitap", "Exec=/usr/bin/sonitap --hidden"},
      {"/opt/my apps/sonitap", R"(Exec="/opt/my apps/sonitap" --hidden)"},
      {"/tmp/100%/sonitap", "Exec=/tmp/100%%/sonitap --hidden"},
      {"/a/$x\"y\\z", R"(Exec="/a/\\$x\\"y\\\\z" --hidden)"},
      {"/home/ü/sonitap", "Exec=/home/ü/sonitap --hidden"},
      {"/tmp/two\nlines", ""},
      {"relative/sonitap", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    const std::string text = autostart::entry_text(c.program);
    EXPECT_EQ(exec_line(text), c.exec);
    if (*c.exec) {
      EXPECT_TRUE(text.starts_with("[Desktop Entry]\nType=Application\nName=Sonitap\n")) << text;
      EXPECT_NE(text.find("\nIcon=app.sonitap.Sonitap\n"), std::string::npos) << text;
    }
  }
}

// The desktop skips an entry whose TryExec file is gone: a removed program leaves no failing
// start behind. The value is the plain path, with only the string escapes.
TEST(Autostart, TryExecNamesTheProgramFile) {
  const std::pair<const char*, const char*> cases[] = {
      {"/usr/bin/sonitap", "TryExec=/usr/bin/sonitap"},
      {"/opt/my apps/100%/sonitap", "TryExec=/opt/my apps/100%/sonitap"},
      {"/a/$x\"y\\z", R"(TryExec=/a/$x"y\\z)"},
  };
  for (const auto& [program, try_exec] : cases) {
    SCOPED_TRACE(program);
    const std::string text = autostart::entry_text(program);
    EXPECT_NE(text.find(std::string("\n") + try_exec + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;
  }
}

TEST(Autostart, OnOffRoundTripThroughTheFile) {
  TempFolder temp;
  const fs::path entry = temp.path() / "new" / "autostart" / "sonitap.desktop";
  EXPECT_EQ(autostart::read(entry), kOff);

  EXPECT_EQ(autostart::enable(entry, "/usr/bin/sonitap"), kOn);
  EXPECT_EQ(contents(entry), autostart::entry_text("/usr/bin/sonitap"));
  EXPECT_EQ(fs::status(entry).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                fs::perms::others_read);
  // Turning it on again replaces the entry and leaves no temporary file behind.
  EXPECT_EQ(autostart::enable(entry, "/opt/sonitap/sonitap"), kOn);
  EXPECT_EQ(exec_line(contents(entry)), "Exec=/opt/sonitap/sonitap --hidden");
  EXPECT_EQ(std::distance(fs::directory_iterator(entry.parent_path()), fs::directory_iterator()),
            1);

  EXPECT_EQ(autostart::disable(entry), kOff);
  EXPECT_FALSE(fs::exists(entry));
  EXPECT_EQ(autostart::disable(entry), kOff);
}

TEST(Autostart, AnEntryMarkedHiddenIsOff) {
  TempFolder temp;
  const fs::path entry = temp.path() / "sonitap.desktop";
  write(entry, "[Desktop Entry]\nType=Application\nExec=sonitap\nHidden = true\n");
  EXPECT_EQ(autostart::read(entry), kOff);
  write(entry, "[Desktop Entry]\nType=Application\nExec=sonitap\n[Other]\nHidden=true\n");
  EXPECT_EQ(autostart::read(entry), kOn);
}

TEST(Autostart, BrokenFoldersGiveAMessageAndLeaveItOff) {
  struct Case {
    const char* name;
    void (*arrange)(const fs::path& config);  // breaks the folders under `config`
    std::string message_part;
  };
  const Case cases[] = {
      {"a file where the autostart folder should be",
       [](const fs::path& config) {
         fs::create_directories(config);
         write(config / "autostart", "not a folder");
       },
       "is a file, not a folder"},
      {"a link to a missing folder where the autostart folder should be",
       [](const fs::path& config) {
         fs::create_directories(config);
         fs::create_symlink(config / "gone", config / "autostart");
       },
       "/autostart\" is a link to \"" },
      {"a file where the configuration folder should be",
       [](const fs::path& config) { write(config, "not a folder"); }, "cannot create the folder"},
      {"a folder where the entry should be",
       [](const fs::path& config) {
         fs::create_directories(config / "autostart/sonitap.desktop/x");
       },
       "cannot replace"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder temp;
    const fs::path config = temp.path() / "config";
    const fs::path entry = config / "autostart" / "sonitap.desktop";
    c.arrange(config);

    const autostart::Outcome on = autostart::enable(entry, "/usr/bin/sonitap");
    EXPECT_FALSE(on.enabled);
    ASSERT_TRUE(on.error);
    EXPECT_TRUE(on.error->starts_with("Could not turn on Start with Desktop: ")) << *on.error;
    EXPECT_NE(on.error->find(c.message_part), std::string::npos) << *on.error;

    // Reading the state says why it is off; turning off changes nothing and stays off.
    const autostart::Outcome state = autostart::read(entry);
    EXPECT_FALSE(state.enabled);
    EXPECT_TRUE(state.error);
    EXPECT_FALSE(autostart::disable(entry).enabled);
    EXPECT_FALSE(fs::is_regular_file(entry));
  }
}

// The commands over the real environment: XDG_CONFIG_HOME points into a temporary folder.
class StartWithDesktopCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* old = std::getenv("XDG_CONFIG_HOME")) saved_ = old;
    ::setenv("XDG_CONFIG_HOME", temp_.path().c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      ::setenv("XDG_CONFIG_HOME", saved_->c_str(), 1);
    else
      ::unsetenv("XDG_CONFIG_HOME");
  }
  shell::Reply run(const char* command, const char* args = "{}") {
    return run_command(app_, app_.main(), nullptr, command, args);
  }
  fs::path entry() const { return temp_.path() / "autostart" / "sonitap.desktop"; }

  TempFolder temp_;
  testing::FakeApp app_;
  std::optional<std::string> saved_;
};

TEST_F(StartWithDesktopCommands, WriteReadAndRemoveTheEntry) {
  EXPECT_EQ(run("get_start_with_desktop"), shell::Reply::value("false"));
  EXPECT_EQ(run("set_start_with_desktop", R"({"enabled":true})"), shell::Reply::value("true"));
  // The entry starts this very program.
  EXPECT_EQ(exec_line(contents(entry())), "Exec=" + fs::read_symlink("/proc/self/exe").string() + " --hidden");
  EXPECT_EQ(run("get_start_with_desktop"), shell::Reply::value("true"));
  EXPECT_EQ(run("set_start_with_desktop", R"({"enabled":false})"), shell::Reply::value("false"));
  EXPECT_FALSE(fs::exists(entry()));
  EXPECT_EQ(run("get_start_with_desktop"), shell::Reply::value("false"));
  EXPECT_TRUE(app_.log().empty());
  EXPECT_TRUE(app_.events().empty());
}

TEST_F(StartWithDesktopCommands, BrokenFolderAndBadArgumentsAreRefusedWithAMessage) {
  write(temp_.path() / "autostart", "not a folder");
  const shell::Reply on = run("set_start_with_desktop", R"({"enabled":true})");
  EXPECT_FALSE(on.ok);
  EXPECT_NE(on.text.find("is a file, not a folder"), std::string::npos) << on.text;
  EXPECT_FALSE(run("get_start_with_desktop").ok);

  fs::remove(temp_.path() / "autostart");
  for (const char* args : {"{}", R"({"enabled":"true"})", R"({"enabled":1})"}) {
    const shell::Reply reply = run("set_start_with_desktop", args);
    EXPECT_FALSE(reply.ok) << args;
    EXPECT_NE(reply.text.find("enabled"), std::string::npos) << reply.text;
  }
  EXPECT_FALSE(fs::exists(temp_.path() / "autostart"));
}

}  // namespace
}  // namespace sonitap
