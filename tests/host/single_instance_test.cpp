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
      EXPECT_TRUE(guard.accept_hand_over()) << "the running instance hears every later start";
    }
    // Another key is another program.
    EXPECT_TRUE(std::holds_alternative<SingleInstance>(SingleInstance::acquire(key + "-other")));
  }
  EXPECT_TRUE(std::holds_alternative<SingleInstance>(SingleInstance::acquire(key)));
}

}  // namespace
}  // namespace sonitap::shell
