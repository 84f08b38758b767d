// The output on a real sound server: a private PulseAudio with two null sinks. Its render
// thread, its device watcher and the caller's choice of device run at once; the stream
// follows the choice as sinks come and go.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/pulse_output.hpp"

extern char** environ;

namespace sonitap::audio {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A PulseAudio of its own on a socket in a fresh folder, with one null sink; ended by its PID.
class PrivatePulse {
 public:
  PrivatePulse() {
    char pattern[] = "/tmp/sonitap-pulse-XXXXXX";
    if (!mkdtemp(pattern)) return;
    folder_ = pattern;
    socket_ = (folder_ / "native").string();
    const std::string protocol = "module-native-protocol-unix socket=" + socket_;
    const std::string runtime = "PULSE_RUNTIME_PATH=" + (folder_ / "runtime").string();
    const std::string home = "HOME=" + folder_.string();
    std::vector<std::string> env_text{runtime, home, "PATH=/usr/bin:/bin"};
    std::vector<char*> env;
    for (auto& e : env_text) env.push_back(e.data());
    env.push_back(nullptr);
    const char* argv[] = {"pulseaudio", "--daemonize=no", "-n", "--exit-idle-time=-1", "--disable-shm=true",
                          "--log-target=stderr", "--log-level=error", "-L", protocol.c_str(),
                          "-L", "module-null-sink sink_name=sink_a", nullptr};
    if (posix_spawnp(&pid_, "pulseaudio", nullptr, nullptr, const_cast<char* const*>(argv), env.data()) != 0) pid_ = 0;
    for (int i = 0; pid_ && i < 200 && !fs::exists(socket_); ++i) std::this_thread::sleep_for(50ms);
  }
  ~PrivatePulse() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
    }
    std::error_code ec;
    if (!folder_.empty()) fs::remove_all(folder_, ec);
  }
  bool running() const { return pid_ > 0 && fs::exists(socket_); }
  std::string server() const { return "unix:" + socket_; }

  // pactl against this server: what it printed, or nothing when it failed.
  std::optional<std::string> pactl(const std::string& arguments) const {
    FILE* out = popen(("pactl -s " + server() + " " + arguments + " 2>/dev/null").c_str(), "r");
    if (!out) return std::nullopt;
    std::string text;
    char buffer[256];
    while (fgets(buffer, sizeof buffer, out)) text += buffer;
    if (pclose(out) != 0) return std::nullopt;
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
  }

 private:
  fs::path folder_;
  std::string socket_;
  pid_t pid_ = 0;
};

// What the device watcher last told, waited for from the test's thread.
class Told {
 public:
  void operator()(const OutputDevices& devices) {
    std::lock_guard lock(mutex_);
    last_ = devices;
    changed_.notify_all();
  }
  bool wait_for(const std::function<bool(const OutputDevices&)>& wanted) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, 30s, [&] { return wanted(last_); });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  OutputDevices last_;
};

bool lists(const OutputDevices& d, const std::string& name) {
  for (const auto& device : d.devices)
    if (device.name == name) return true;
  return false;
}

TEST(PulseOutput, StreamFollowsTheChosenSinkAsSinksComeAndGo) {
  PrivatePulse pulse;
  if (!pulse.running()) GTEST_SKIP() << "PulseAudio could not be started";
  const std::string server = pulse.server();
  PulseOutput::Options options;
  options.server = server.c_str();
  PulseOutput output(options);
  Told told;
  output.on_devices_changed(std::ref(told));
  std::atomic<std::size_t> rendered{0};
  ASSERT_TRUE(output.start(
      44100,
      [&](float* out, std::size_t frames) {
        std::fill(out, out + 2 * frames, 0.1f);
        rendered += frames;
        return true;
      },
      [] {}));
  ASSERT_TRUE(told.wait_for([](const OutputDevices& d) { return d.listed && d.playing == "sink_a"; }));

  // Chosen before it exists: the default plays on; it is used once it comes.
  output.choose_device("sink_b");
  const auto sink_b = pulse.pactl("load-module module-null-sink sink_name=sink_b");
  ASSERT_TRUE(sink_b);
  EXPECT_TRUE(told.wait_for([](const OutputDevices& d) { return lists(d, "sink_b") && d.playing == "sink_b"; }));
  // Chosen back and forth while the stream plays.
  for (const char* name : {"sink_a", "sink_b", "sink_a", ""}) output.choose_device(name);
  EXPECT_TRUE(told.wait_for([](const OutputDevices& d) { return d.chosen.empty() && d.playing == "sink_a"; }));
  output.choose_device("sink_b");
  EXPECT_TRUE(told.wait_for([](const OutputDevices& d) { return d.playing == "sink_b"; }));
  // Gone: the default plays and the choice stays.
  ASSERT_TRUE(pulse.pactl("unload-module " + *sink_b));
  EXPECT_TRUE(told.wait_for([](const OutputDevices& d) { return !lists(d, "sink_b") && d.chosen == "sink_b"; }));
  output.stop();
  EXPECT_GT(rendered.load(), 0u);
}

}  // namespace
}  // namespace sonitap::audio
