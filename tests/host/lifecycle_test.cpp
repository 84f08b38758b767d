// Setup step, bringing the main window forward and the close routine, against the fake shell.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_shell.hpp"
#include "host.hpp"

namespace sonitap {
namespace {

using testing::FakeApp;
using Log = std::vector<std::string>;

const Log kOverlayPreparation = {
    "mini-keyboard-overlay.hide",
    "mini-keyboard-overlay.set_ignore_cursor_events(true)",
    "mini-keyboard-overlay.set_focusable(false)",
    "mini-keyboard-overlay.set_skip_taskbar(true)",
    "mini-keyboard-overlay.set_shadow(false)",
    "mini-keyboard-overlay.set_title()",
    "mini-keyboard-overlay.set_close_handler",
};
const Log kMainPreparation = {"main.set_close_handler", "main.show", "main.unminimize",
                              "main.set_focus"};

Log concat(const Log& a, const Log& b) {
  Log out = a;
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

TEST(Setup, StartsCaptureFirstThenPreparesWindowsInOrder) {
  struct Case {
    bool main, overlay;
    Log expected;
  };
  const Case cases[] = {
      {true, true, concat(kOverlayPreparation, kMainPreparation)},
      {true, false, kMainPreparation},
      {false, true, kOverlayPreparation},
      {false, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "main " << c.main << ", overlay " << c.overlay);
    FakeApp app(c.main, c.overlay);
    auto state = std::make_shared<AppState>();
    std::size_t log_at_capture = 99;
    SharedAppState handed_over;
    setup(app, state, [&](shell::App& a, SharedAppState s) {
      EXPECT_EQ(&a, &app);
      log_at_capture = app.log().size();
      handed_over = std::move(s);
    });
    EXPECT_EQ(log_at_capture, 0u);
    EXPECT_EQ(handed_over, state);
    EXPECT_EQ(app.log(), c.expected);
    EXPECT_TRUE(app.events().empty());
  }
}

TEST(OverlayClose, SwitchesTheFloatingKeyboardOffAndTellsThePages) {
  FakeApp app;
  auto state = std::make_shared<AppState>();
  setup(app, state, [](shell::App&, SharedAppState) {});
  app.overlay().visible = true;
  state->miniKeyboardOverlayVisible = true;
  state->keepMiniKeyboardOnClose = true;
  app.clear_log();

  app.overlay().request_close();
  EXPECT_FALSE(state->miniKeyboardOverlayVisible.load());
  EXPECT_FALSE(state->keepMiniKeyboardOnClose.load());
  EXPECT_EQ(app.log(), Log{"mini-keyboard-overlay.hide"});
  EXPECT_FALSE(app.overlay().visible);
  ASSERT_EQ(app.events().size(), 1u);
  EXPECT_EQ(app.events()[0].name, kMiniKeyboardOverlayClosedEvent);
  EXPECT_FALSE(app.exit_code.has_value());
}

TEST(Setup, FailingWindowOperationsDoNotStopLaterSteps) {
  FakeApp app;
  app.overlay().fail = true;
  app.main().fail = true;
  setup(app, std::make_shared<AppState>(), [](shell::App&, SharedAppState) {});
  EXPECT_EQ(app.log(), concat(kOverlayPreparation, kMainPreparation));
}

TEST(Setup, CaptureStartFailureStopsTheSetup) {
  FakeApp app;
  EXPECT_THROW(setup(app, std::make_shared<AppState>(),
                     [](shell::App&, SharedAppState) { throw std::runtime_error("no thread"); }),
               std::runtime_error);
  EXPECT_TRUE(app.log().empty());
}

TEST(FocusMainWindow, ShowsRestoresAndFocusesAHiddenMinimisedWindow) {
  FakeApp app;
  app.main().minimized = true;
  focus_main_window(app);
  EXPECT_EQ(app.log(), (Log{"main.show", "main.unminimize", "main.set_focus"}));
  EXPECT_TRUE(app.main().visible);
  EXPECT_FALSE(app.main().minimized);
  EXPECT_TRUE(app.main().focused);
  EXPECT_FALSE(app.overlay().visible);

  FakeApp without_main(false, true);
  on_second_instance(without_main);
  EXPECT_TRUE(without_main.log().empty());
}

// The close routine, reached both through the close request handler attached by setup and
// through the command path (close_main_window directly).
TEST(CloseMainWindow, HidesOnlyWhenKeepingAndTheOverlayIsReallyVisible) {
  enum class Overlay { Visible, Hidden, QueryFails, Missing };
  struct Case {
    bool keep;
    Overlay overlay;
    bool program_keeps_running;
  };
  const Case cases[] = {
      {true, Overlay::Visible, true},     {true, Overlay::Hidden, false},
      {true, Overlay::QueryFails, false}, {true, Overlay::Missing, false},
      {false, Overlay::Visible, false},   {false, Overlay::Hidden, false},
      {false, Overlay::Missing, false},
  };
  for (bool via_request : {true, false}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(::testing::Message()
                   << "keep " << c.keep << ", overlay " << static_cast<int>(c.overlay)
                   << ", request " << via_request);
      FakeApp app(true, c.overlay != Overlay::Missing);
      auto state = std::make_shared<AppState>();
      if (via_request) setup(app, state, [](shell::App&, SharedAppState) {});
      app.clear_log();
      state->keepMiniKeyboardOnClose = c.keep;
      // The renderer's flag must not matter, only the window's real visibility.
      state->miniKeyboardOverlayVisible = c.overlay != Overlay::Visible;
      if (c.overlay != Overlay::Missing) {
        app.overlay().visible = c.overlay == Overlay::Visible;
        app.overlay().fail = c.overlay == Overlay::QueryFails;
      }
      app.main().visible = true;
      if (via_request) {
        app.main().request_close();
      } else {
        close_main_window(app, app.main(), *state);
      }

      if (c.program_keeps_running) {
        EXPECT_EQ(app.log(), (Log{"main.hide"}));
        EXPECT_FALSE(app.main().visible);
        EXPECT_TRUE(app.overlay().visible);
        EXPECT_FALSE(app.exit_code.has_value());
      } else {
        Log expected;
        if (c.overlay != Overlay::Missing) expected.push_back("mini-keyboard-overlay.hide");
        expected.push_back("app.exit(0)");
        EXPECT_EQ(app.log(), expected);
        EXPECT_EQ(app.exit_code, 0);
      }
    }
  }
}

}  // namespace
}  // namespace sonitap
