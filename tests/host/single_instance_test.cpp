// The single-instance guard: the first start holds it, later starts hand over one line, the
// guard is free again as soon as the holder is gone (a crash's socket file included), its
// folder is this user's only, and no client of the socket can stall the loop reading it.

#include "shell/single_instance.hpp"

#include <glib.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "shell/hand_over_reader.hpp"
#include "shell/private_folder.hpp"

namespace sonitap::shell {
namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string name = (fs::path(::testing::TempDir()) / "sonitap-instance-XXXXXX").string();
    path_ = ::mkdtemp(name.data());
  }
  ~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// Runs the default main loop until `done` holds; a run that never gets there fails instead
// of hanging the suite.
template <typename Done>
bool run_loop_until(Done done) {
  bool gave_up = false;
  const guint guard = g_timeout_add_seconds(
      20,
      [](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &gave_up);
  while (!done() && !gave_up) g_main_context_iteration(nullptr, TRUE);
  if (!gave_up) g_source_remove(guard);
  return !gave_up;
}

// The running instance as the shell runs it: the guard and its reader, collecting lines.
struct Running {
  explicit Running(SingleInstance guard, HandOverReader::Limits limits = {}) : guard(std::move(guard)) {
    reader.start(this->guard.fd(), [this](std::string message) { heard.push_back(std::move(message)); }, limits);
  }
  std::optional<std::string> next() {
    if (!run_loop_until([this] { return !heard.empty(); })) return std::nullopt;
    std::string first = heard.front();
    heard.erase(heard.begin());
    return first;
  }
  SingleInstance guard;
  HandOverReader reader;
  std::vector<std::string> heard;
};

SingleInstance::Place place_in(const TempFolder& folder, std::string key = "instance") {
  return {folder.path(), std::move(key)};
}

TEST(SingleInstance, LaterStartsHandOverUntilTheHolderIsGone) {
  TempFolder folder;
  {
    auto first = SingleInstance::acquire(place_in(folder));
    ASSERT_TRUE(std::holds_alternative<SingleInstance>(first));
    Running running(std::move(std::get<SingleInstance>(first)));
    for (int start = 0; start < 2; ++start) {
      EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(SingleInstance::acquire(place_in(folder))));
      EXPECT_EQ(running.next(), "activate") << "the running instance hears every later start";
    }
    // Another key is another program.
    EXPECT_TRUE(std::holds_alternative<SingleInstance>(SingleInstance::acquire(place_in(folder, "other"))));
  }
  EXPECT_FALSE(fs::exists(folder.path() / "instance.socket")) << "an ending instance removes its socket";
  EXPECT_TRUE(std::holds_alternative<SingleInstance>(SingleInstance::acquire(place_in(folder))));
}

TEST(SingleInstance, MessagesReachTheRunningInstanceAndNeverStartOne) {
  TempFolder folder;
  // Nobody runs: a message-only start finds nobody and does not become the instance.
  EXPECT_TRUE(std::holds_alternative<SingleInstance::NotRunning>(
      SingleInstance::send_to_running(place_in(folder), "mute")));
  auto first = SingleInstance::acquire(place_in(folder));
  ASSERT_TRUE(std::holds_alternative<SingleInstance>(first));
  Running running(std::move(std::get<SingleInstance>(first)));

  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(
      SingleInstance::send_to_running(place_in(folder), "toggle-mute")));
  EXPECT_EQ(running.next(), "toggle-mute");
  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(SingleInstance::acquire(place_in(folder), "hidden")));
  EXPECT_EQ(running.next(), "hidden");
  // An over-long message is cut to one short line.
  ASSERT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(
      SingleInstance::send_to_running(place_in(folder), std::string(500, 'x') + "\nsecond line")));
  const auto long_message = running.next();
  ASSERT_TRUE(long_message);
  EXPECT_LT(long_message->size(), kMaxHandOver);
  EXPECT_EQ(long_message->find('\n'), std::string::npos);
}

// Binds a socket at `path` and closes it without removing the file: what a crash leaves.
void leave_stale_socket(const fs::path& path) {
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  close(fd);
}

TEST(SingleInstance, WhatACrashOrAnotherProcessLeavesAtTheNameCannotBlockTheStart) {
  TempFolder folder;
  const fs::path socket = folder.path() / "instance.socket";
  const std::map<std::string, std::function<void()>> leftovers = {
      {"a socket nobody listens on", [&] { leave_stale_socket(socket); }},
      {"a plain file", [&] { std::ofstream(socket) << "squatted"; }},
  };
  for (const auto& [name, leave] : leftovers) {
    SCOPED_TRACE(name);
    leave();
    EXPECT_TRUE(std::holds_alternative<SingleInstance::NotRunning>(
        SingleInstance::send_to_running(place_in(folder), "mute")));
    auto first = SingleInstance::acquire(place_in(folder));
    ASSERT_TRUE(std::holds_alternative<SingleInstance>(first)) << std::get<SingleInstance::Error>(first).message;
    Running running(std::move(std::get<SingleInstance>(first)));
    EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(
        SingleInstance::send_to_running(place_in(folder), "mute")));
    EXPECT_EQ(running.next(), "mute");
  }
}

TEST(PrivateFolder, OnlyAFolderOfThisUserAloneIsUsed) {
  TempFolder base;
  const fs::path folder = base.path() / "app";
  struct Case {
    const char* name;
    std::function<void()> prepare;
    bool usable;
  };
  const Case cases[] = {
      {"missing: made", [] {}, true},
      {"open to others: closed", [&] { fs::create_directory(folder), chmod(folder.c_str(), 0777); }, true},
      {"a link to a folder elsewhere", [&] { fs::create_directory_symlink(base.path(), folder); }, false},
      {"a file", [&] { std::ofstream(folder) << "x"; }, false},
      {"another user's (as root only)",
       [&] { fs::create_directory(folder), void(chown(folder.c_str(), getuid() + 1000, getgid())); },
       getuid() != 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    c.prepare();
    const auto made = make_private_folder(folder);
    EXPECT_EQ(std::holds_alternative<fs::path>(made), c.usable);
    if (!c.usable) continue;
    struct stat st{};
    ASSERT_EQ(lstat(folder.c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
  }
}

TEST(PrivateFolder, TheRuntimeFolderFirstThenOnesNoOtherUserCanSquat) {
  static std::map<std::string, std::string> env;
  const auto fake = [](const char* name) -> const char* {
    const auto it = env.find(name);
    return it == env.end() ? nullptr : it->second.c_str();
  };
  const std::string tmp = "/tmp/app-" + std::to_string(getuid());
  env = {{"XDG_RUNTIME_DIR", "/run/user/7"}, {"HOME", "/home/u"}};
  EXPECT_EQ(private_folder_candidates("app", fake),
            (std::vector<fs::path>{"/run/user/7/app", tmp, "/home/u/.cache/app"}));
  env = {{"XDG_RUNTIME_DIR", "relative"}, {"XDG_CACHE_HOME", "/c"}, {"HOME", "/home/u"}};
  EXPECT_EQ(private_folder_candidates("app", fake), (std::vector<fs::path>{tmp, "/c/app"}));
}

TEST(SingleInstance, AnUnusableRuntimeFolderFallsBackInsteadOfFailing) {
  TempFolder runtime;
  const std::string name = "sonitap-unit-" + std::to_string(getpid());
  fs::create_directory_symlink("/", runtime.path() / name);  // planted in the way
  const char* saved = std::getenv("XDG_RUNTIME_DIR");
  const std::optional<std::string> kept = saved ? std::optional<std::string>(saved) : std::nullopt;
  setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
  const auto place = SingleInstance::place(name, "instance");
  if (kept) setenv("XDG_RUNTIME_DIR", kept->c_str(), 1);
  else unsetenv("XDG_RUNTIME_DIR");
  ASSERT_TRUE(std::holds_alternative<SingleInstance::Place>(place));
  const fs::path folder = std::get<SingleInstance::Place>(place).folder;
  EXPECT_EQ(folder, fs::path("/tmp") / (name + "-" + std::to_string(getuid())));
  fs::remove_all(folder);
}

// A client of the socket that connects and then does something other than handing over.
class Client {
 public:
  explicit Client(const fs::path& socket) : fd_(::socket(AF_UNIX, SOCK_STREAM, 0)) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, socket.c_str(), sizeof address.sun_path - 1);
    connected_ = connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  }
  ~Client() { close(fd_); }
  bool connected() const { return connected_; }
  void send_text(std::string_view text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // Whether the running instance has closed its end (without waiting for it).
  bool dropped() const {
    char byte;
    const ssize_t n = recv(fd_, &byte, 1, MSG_DONTWAIT);
    return n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
  }

 private:
  int fd_;
  bool connected_ = false;
};

TEST(HandOverReader, SilentTricklingOverlongAndManyClientsNeitherStallNorShutOutAStart) {
  TempFolder folder;
  auto first = SingleInstance::acquire(place_in(folder));
  ASSERT_TRUE(std::holds_alternative<SingleInstance>(first));
  // A deadline no test run reaches: every bad client is still open when the start is heard.
  Running running(std::move(std::get<SingleInstance>(first)), {std::chrono::minutes(10), 16});
  const fs::path socket = folder.path() / "instance.socket";

  Client silent(socket), trickling(socket), overlong(socket);
  trickling.send_text("tog");
  overlong.send_text(std::string(3 * kMaxHandOver, 'x') + "\n");
  {
    Client gone(socket);
    gone.send_text("mute");  // and closes before its line end
  }
  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(
      SingleInstance::send_to_running(place_in(folder), "toggle-mute")));
  EXPECT_EQ(running.next(), "toggle-mute");
  EXPECT_TRUE(run_loop_until([&] { return overlong.dropped(); })) << "too long a line is dropped at once";
  EXPECT_FALSE(silent.dropped());
  EXPECT_FALSE(trickling.dropped());
  // The trickle still counts once it ends its line.
  trickling.send_text("gle-mute\n");
  EXPECT_EQ(running.next(), "toggle-mute");
  EXPECT_TRUE(running.heard.empty()) << "nothing but whole lines is heard";

  // A crowd of silent clients: the oldest give way, the newest start is heard.
  std::vector<std::unique_ptr<Client>> crowd;
  for (int i = 0; i < 200; ++i) {
    crowd.push_back(std::make_unique<Client>(socket));
    // Let the loop take them as they come, as it would while running.
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
  }
  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(
      SingleInstance::send_to_running(place_in(folder), "unmute")));
  EXPECT_EQ(running.next(), "unmute");
  EXPECT_LE(running.reader.open_connections(), 16u);
  EXPECT_TRUE(silent.dropped());
  EXPECT_FALSE(crowd.back()->dropped());
}

TEST(HandOverReader, AClientSilentPastItsDeadlineIsDropped) {
  TempFolder folder;
  auto first = SingleInstance::acquire(place_in(folder));
  ASSERT_TRUE(std::holds_alternative<SingleInstance>(first));
  Running running(std::move(std::get<SingleInstance>(first)), {std::chrono::milliseconds(20), 16});
  Client silent(folder.path() / "instance.socket");
  ASSERT_TRUE(silent.connected());
  EXPECT_TRUE(run_loop_until([&] { return silent.dropped(); }));
  EXPECT_EQ(running.reader.open_connections(), 0u);
  EXPECT_TRUE(running.heard.empty());
}

}  // namespace
}  // namespace sonitap::shell
