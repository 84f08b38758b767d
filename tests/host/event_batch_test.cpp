#include "shell/event_batch.hpp"

#include <gtest/gtest.h>

namespace sonitap::shell {
namespace {

constexpr std::string_view kCall = "window.__SONITAP_DISPATCH_BATCH__&&window.__SONITAP_DISPATCH_BATCH__(";

TEST(EventBatch, HandsOverEveryEventInOrderInOneScriptAndStartsAfresh) {
  EventBatch batch;
  EXPECT_TRUE(batch.empty());
  batch.add("global-key", R"({"type":"keydown","code":"KeyA"})");
  batch.add("global-key", R"({"type":"keyup","code":"KeyA"})");
  batch.add("native-audio-state", "");
  // A name from a page is escaped, never closes the string or the call.
  batch.add("odd\"name\\\n", "1");
  EXPECT_EQ(batch.size(), 4u);
  EXPECT_EQ(batch.take(),
            std::string(kCall) +
                R"([["global-key",{"type":"keydown","code":"KeyA"}],["global-key",{"type":"keyup","code":"KeyA"}],)"
                R"(["native-audio-state",null],["odd\"name\\\u000a",1]]))");
  EXPECT_TRUE(batch.empty());
  batch.add("profile-chosen", R"({"id":"x"})");
  EXPECT_EQ(batch.take(), std::string(kCall) + R"([["profile-chosen",{"id":"x"}]]))");
}

}  // namespace
}  // namespace sonitap::shell
