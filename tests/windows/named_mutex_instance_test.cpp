#include "shell/windows/named_mutex_instance.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace sonitap::shell::windows {
namespace {

using Instance = NamedMutexInstance;

// Pumps this thread's messages (the hand-over window lives here) until `done`.
void pump_until(const std::atomic<bool>& done) {
  while (!done.load()) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(5);
  }
}

TEST(NamedMutexInstance, ALaterStartHandsItsMessageToTheRunningOne) {
  const std::wstring key = L"Sonitap.Test." + std::to_wstring(GetCurrentProcessId());
  EXPECT_TRUE(std::holds_alternative<Instance::NotRunning>(Instance::send_to_running(key, "mute")));

  std::vector<std::string> received;
  auto first = Instance::acquire(key, "activate", [&](std::string message) { received.push_back(message); });
  ASSERT_TRUE(std::holds_alternative<Instance>(first));

  // A second start and a mute request, each from its own thread as from another process.
  std::atomic<bool> done{false};
  bool second_handed_over = false, mute_handed_over = false;
  std::thread later([&] {
    second_handed_over = std::holds_alternative<Instance::HandedOver>(Instance::acquire(key, "activate", {}));
    mute_handed_over = std::holds_alternative<Instance::HandedOver>(Instance::send_to_running(key, "mute"));
    done = true;
  });
  pump_until(done);
  later.join();
  EXPECT_TRUE(second_handed_over);
  EXPECT_TRUE(mute_handed_over);
  EXPECT_EQ(received, (std::vector<std::string>{"activate", "mute"}));

  // Once the running instance ends, the next start becomes the running one.
  first = Instance::HandedOver{};
  EXPECT_TRUE(std::holds_alternative<Instance>(Instance::acquire(key, "activate", {})));
}

}  // namespace
}  // namespace sonitap::shell::windows
