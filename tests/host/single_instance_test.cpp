// The single-instance guard: the first start holds the name, later starts hand over, and
// the name is free again as soon as the holder is gone (nothing stale is left behind).

#include "shell/single_instance.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include <optional>
#include <string>
#include <variant>

namespace sonitap::shell {
namespace {

TEST(SingleInstance, LaterStartsHandOverUntilTheHolderIsGone) {
  const std::string key = "app.sonitap.UnitTest-" + std::to_string(getpid());
  {
    auto first = SingleInstance::acquire(key);
    ASSERT_TRUE(std::holds_alternative<SingleInstance>(first));
    auto& guard = std::get<SingleInstance>(first);

    for (int start = 0; start < 2; ++start) {
      EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(SingleInstance::acquire(key)));
      EXPECT_EQ(guard.accept_hand_over(), "activate") << "the running instance hears every later start";
    }
    // Another key is another program.
    EXPECT_TRUE(std::holds_alternative<SingleInstance>(SingleInstance::acquire(key + "-other")));
  }
  EXPECT_TRUE(std::holds_alternative<SingleInstance>(SingleInstance::acquire(key)));
}

TEST(SingleInstance, MessagesReachTheRunningInstanceAndNeverStartOne) {
  const std::string key = "app.sonitap.UnitTest-messages-" + std::to_string(getpid());
  // Nobody runs: a message-only start finds nobody and does not become the instance.
  EXPECT_TRUE(std::holds_alternative<SingleInstance::NotRunning>(SingleInstance::send_to_running(key, "mute")));
  auto first = SingleInstance::acquire(key);
  ASSERT_TRUE(std::holds_alternative<SingleInstance>(first));
  auto& guard = std::get<SingleInstance>(first);

  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(SingleInstance::send_to_running(key, "toggle-mute")));
  EXPECT_EQ(guard.accept_hand_over(), "toggle-mute");
  EXPECT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(SingleInstance::acquire(key, "hidden")));
  EXPECT_EQ(guard.accept_hand_over(), "hidden");
  // An over-long message is cut to one short line.
  ASSERT_TRUE(std::holds_alternative<SingleInstance::HandedOver>(
      SingleInstance::send_to_running(key, std::string(500, 'x') + "\nsecond line")));
  const auto long_message = guard.accept_hand_over();
  ASSERT_TRUE(long_message);
  EXPECT_LT(long_message->size(), 64u);
  EXPECT_EQ(long_message->find('\n'), std::string::npos);
}

}  // namespace
}  // namespace sonitap::shell
