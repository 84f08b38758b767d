// Which host events each window's page is sent: the main page everything but pointer moves,
// the floating keyboard's page input only while it is shown, and neither page the pointer's
// moves (the host moves the floating keyboard's window).
#include <gtest/gtest.h>

#include <string_view>

#include "app_config.hpp"
#include "shell/withheld_events.hpp"

namespace sonitap {
namespace {

constexpr std::string_view kKeyDown = R"({"type":"keydown","code":"KeyA","keycode":-1,"rawcode":-1})";
constexpr std::string_view kMove = R"({"type":"mousemove","x":3.0,"y":4.0})";
constexpr std::string_view kButton = R"({"type":"mousedown","button":1})";
constexpr std::string_view kRunning = R"({"running":true})";

struct Delivery {
  const char* window;
  std::string_view event;
  std::string_view payload;
  bool shown;
  bool withheld;
};

TEST(WithheldEvents, EachPageIsSentWhatItDraws) {
  const auto main = main_window_definition().withheld_events;
  const auto overlay = overlay_window_definition().withheld_events;
  const Delivery cases[] = {
      {"main", "global-key", kKeyDown, true, false},
      {"main", "global-key", kKeyDown, false, false},  // counted while hidden, drawn when shown
      {"main", "global-mouse", kButton, false, false},
      {"main", "global-mouse", kMove, true, true},
      {"main", "global-mouse", kMove, false, true},
      {"main", "global-capture-state", kRunning, true, false},
      {"overlay", "global-key", kKeyDown, true, false},
      {"overlay", "global-mouse", kMove, true, true},
      {"overlay", "global-mouse", kButton, true, false},
      {"overlay", "global-key", kKeyDown, false, true},
      {"overlay", "global-mouse", kMove, false, true},
      {"overlay", "global-capture-state", kRunning, false, false},
  };
  for (const auto& c : cases) {
    const auto& rules = std::string_view(c.window) == "main" ? main : overlay;
    EXPECT_EQ(shell::withholds(rules, c.event, c.payload, c.shown), c.withheld)
        << c.window << " " << c.event << " " << c.payload << (c.shown ? " shown" : " hidden");
  }
}

TEST(WithheldEvents, NoRulesWithholdNothingAndAPrefixMatchesOnlyItsStart) {
  EXPECT_FALSE(shell::withholds({}, "global-key", kKeyDown, false));
  const std::vector<shell::WithheldEvent> rules{{"global-mouse", R"({"type":"mousemove")"}};
  EXPECT_FALSE(shell::withholds(rules, "global-mouse", R"({"note":"{\"type\":\"mousemove\""})", true));
  EXPECT_FALSE(shell::withholds(rules, "global-key", kMove, true));
}

}  // namespace
}  // namespace sonitap
