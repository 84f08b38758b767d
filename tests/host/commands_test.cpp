// The command table: strict argument decoding, effects in order, answers and emissions.

#include "commands.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "fake_shell.hpp"

namespace sonitap {
namespace {

using testing::EmittedEvent;
using testing::FakeApp;
using Log = std::vector<std::string>;
using Events = std::vector<EmittedEvent>;

struct Snapshot {
  bool global, overlay, keep;
  bool operator==(const Snapshot&) const = default;
};
Snapshot snapshot(const AppState& s) {
  return {s.globalCapture, s.miniKeyboardOverlayVisible, s.keepMiniKeyboardOnClose};
}

TEST(Commands, RefusedCallsChangeNothingAndNameTheProblem) {
  struct Case {
    const char* command;
    const char* args;
    std::vector<std::string> message_parts;
  };
  const Case cases[] = {
      {"window_close", "{}", {"keepMiniKeyboardOpen", "window_close"}},
      {"window_close",
       R"({"keepMiniKeyboardOpen":null})",
       {"keepMiniKeyboardOpen", "window_close"}},
      {"window_close", R"({"keepMiniKeyboardOpen":1})", {"keepMiniKeyboardOpen", "number"}},
      {"window_close", R"({"keepminikeyboardopen":true})", {"keepMiniKeyboardOpen"}},
      {"set_global_capture", R"({"enabled":"false"})", {"enabled", "set_global_capture", "string"}},
      {"set_global_capture", R"({"enabled":[true]})", {"enabled", "array"}},
      {"set_keep_mini_keyboard_on_close",
       R"({"visible":true})",
       {"enabled", "set_keep_mini_keyboard_on_close"}},
      {"set_mini_keyboard_overlay_visible",
       R"({"visible":0})",
       {"visible", "set_mini_keyboard_overlay_visible"}},
      {"set_mini_keyboard_overlay_visible",
       "[true]",
       {"set_mini_keyboard_overlay_visible", "object"}},
      {"set_global_capture", "not json", {"set_global_capture", "object"}},
      {"window_minimize", "null", {"window_minimize", "object"}},
      {"Window_minimize", "{}", {"Window_minimize", "not found"}},
      {"show", "{}", {"show", "not found"}},
      {"", "{}", {"not found"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    FakeApp app;
    app.overlay().visible = true;
    AppState state;
    state.keepMiniKeyboardOnClose = true;
    const Snapshot before = snapshot(state);

    const shell::Reply reply = run_command(app, app.main(), &state, c.command, c.args);

    EXPECT_FALSE(reply.ok);
    for (const std::string& part : c.message_parts)
      EXPECT_NE(reply.text.find(part), std::string::npos) << reply.text;
    EXPECT_EQ(snapshot(state), before);
    EXPECT_TRUE(app.log().empty());
    EXPECT_TRUE(app.events().empty());
  }
}

TEST(Commands, EffectsAnswersAndEmissions) {
  struct Case {
    const char* command;
    const char* args;
    Snapshot state_after;  // starting from global on, overlay flag off, keep off
    Log log;
    Events events;
  };
  const Snapshot initial{true, false, false};
  const Case cases[] = {
      {"window_minimize",
       "{}",
       initial,
       {"main.minimize"},
       {{"window-state-change", R"({"minimized":true})"}}},
      {"window_toggle_maximize",
       "",
       initial,
       {"main.maximize"},
       {{"window-state-change", R"({"minimized":false})"}}},
      {"set_keep_mini_keyboard_on_close",
       R"({"enabled":true,"extra":1})",
       {true, false, true},
       {},
       {}},
      {"set_mini_keyboard_overlay_visible",
       R"({"visible":true})",
       {true, true, false},
       {"mini-keyboard-overlay.show"},
       {}},
      {"set_mini_keyboard_overlay_visible",
       R"({"visible":false})",
       initial,
       {"mini-keyboard-overlay.hide"},
       {}},
      {"set_global_capture",
       R"({"enabled":false})",
       {false, false, false},
       {},
       {{"global-capture-state", R"({"running":false})"}}},
      // Emits even when nothing changed.
      {"set_global_capture",
       R"({"enabled":true})",
       initial,
       {},
       {{"global-capture-state", R"({"running":true})"}}},
      // Overlay hidden: the flag is stored for good and the program ends.
      {"window_close",
       R"({"keepMiniKeyboardOpen":true})",
       {true, false, true},
       {"mini-keyboard-overlay.hide", "app.exit(0)"},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.command) + " " + c.args);
    FakeApp app;
    AppState state;
    const shell::Reply reply = run_command(app, app.main(), &state, c.command, c.args);
    EXPECT_EQ(reply, shell::Reply::value("null"));
    EXPECT_EQ(snapshot(state), c.state_after);
    EXPECT_EQ(app.log(), c.log);
    EXPECT_EQ(app.events(), c.events);
  }
}

TEST(Commands, WindowCommandsActOnTheCallerAndEmitWhateverTheWindowReports) {
  FakeApp app;
  AppState state;
  auto& overlay = app.overlay();
  run_command(app, overlay, &state, "window_toggle_maximize", "{}");
  run_command(app, overlay, &state, "window_toggle_maximize", "{}");
  overlay.fail = true;  // the question fails: treated as not maximised
  run_command(app, overlay, &state, "window_toggle_maximize", "{}");
  run_command(app, overlay, &state, "window_minimize", "{}");
  EXPECT_EQ(app.log(), (Log{"mini-keyboard-overlay.maximize", "mini-keyboard-overlay.unmaximize",
                            "mini-keyboard-overlay.maximize", "mini-keyboard-overlay.minimize"}));
  const EmittedEvent restored{"window-state-change", R"({"minimized":false})"};
  EXPECT_EQ(
      app.events(),
      (Events{restored, restored, restored, {"window-state-change", R"({"minimized":true})"}}));
}

TEST(Commands, CloseWithKeepWhileTheOverlayIsShownHidesTheCaller) {
  FakeApp app;
  AppState state;
  run_command(app, app.main(), &state, "set_mini_keyboard_overlay_visible", R"({"visible":true})");
  app.clear_log();
  EXPECT_EQ(
      run_command(app, app.main(), &state, "window_close", R"({"keepMiniKeyboardOpen":true})"),
      shell::Reply::value("null"));
  EXPECT_EQ(app.log(), (Log{"main.hide"}));
  EXPECT_FALSE(app.exit_code);
}

TEST(Commands, HookStateAndMissingState) {
  FakeApp app;
  AppState state;
  EXPECT_EQ(
      run_command(app, app.main(), &state, "get_hook_state", "{}"),
      shell::Reply::value(
          R"({"hookRunning":true,"nativeReady":false,"eventsReceivedFromHook":0,"eventsSentToRenderer":0,)"
          R"("listener":"X11","waylandSession":false,"inputDevicesDenied":false})"));

  // Without a registered state only the overlay switch still works (on the window alone).
  for (const char* command : {"get_hook_state", "set_global_capture", "window_close",
                              "set_keep_mini_keyboard_on_close"}) {
    const std::string args = R"({"enabled":true,"keepMiniKeyboardOpen":true})";
    const shell::Reply reply = run_command(app, app.main(), nullptr, command, args);
    EXPECT_FALSE(reply.ok) << command;
    EXPECT_NE(reply.text.find(command), std::string::npos) << reply.text;
  }
  EXPECT_TRUE(app.log().empty());
  EXPECT_EQ(run_command(app, app.main(), nullptr, "set_mini_keyboard_overlay_visible",
                        R"({"visible":true})"),
            shell::Reply::value("null"));
  EXPECT_EQ(app.log(), (Log{"mini-keyboard-overlay.show"}));
  EXPECT_TRUE(app.events().empty());
}

TEST(Commands, OverlaySwitchWithoutTheOverlayStoresTheFlag) {
  FakeApp app(true, false);
  AppState state;
  EXPECT_TRUE(run_command(app, app.main(), &state, "set_mini_keyboard_overlay_visible",
                          R"({"visible":true})")
                  .ok);
  EXPECT_TRUE(state.miniKeyboardOverlayVisible);
  EXPECT_TRUE(app.log().empty());
}

}  // namespace
}  // namespace sonitap
