#include "capture/capture_service.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/fake_listener.hpp"
#include "support/fake_shell.hpp"

namespace sonitap::capture {
namespace {

using testing::EmittedEvent;
using testing::FakeApp;
using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

InputEvent key(Kind kind, std::uint16_t vk) { return {.kind = kind, .virtual_key = vk}; }
InputEvent button(Kind kind, Button b, std::uint8_t other = 0) {
  return {.kind = kind, .button = b, .other_button = other};
}
InputEvent move(double x, double y) { return {.kind = Kind::MouseMove, .x = x, .y = y}; }
InputEvent wheel(std::int64_t dx, std::int64_t dy) {
  return {.kind = Kind::Wheel, .delta_x = dx, .delta_y = dy};
}

struct GateCase {
  const char* name;
  bool global_capture;
  bool overlay_visible;
  bool refuse_emit;
  InputEvent event;
  std::uint64_t received;
  std::uint64_t sent;
  std::optional<EmittedEvent> emitted;

  friend void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }
};

class HandleInputEvent : public ::testing::TestWithParam<GateCase> {};

TEST_P(HandleInputEvent, GatesCountsAndEmits) {
  const GateCase& c = GetParam();
  FakeApp app;
  app.refuse_emit = c.refuse_emit;
  AppState state;
  state.globalCapture = c.global_capture;
  state.miniKeyboardOverlayVisible = c.overlay_visible;

  handle_input_event(app, state, c.event);

  EXPECT_TRUE(state.nativeReady);
  EXPECT_EQ(state.eventsReceivedFromHook, c.received);
  EXPECT_EQ(state.eventsSentToRenderer, c.sent);
  std::vector<EmittedEvent> expected;
  if (c.emitted) expected.push_back(*c.emitted);
  EXPECT_EQ(app.events(), expected);
}

const EmittedEvent kKeyA{"global-key", R"({"type":"keydown","code":"KeyA","keycode":-1,"rawcode":-1})"};

INSTANTIATE_TEST_SUITE_P(
    Cases, HandleInputEvent,
    ::testing::Values(
        GateCase{"GateClosedOnlyMarksReady", false, false, false, key(Kind::KeyPress, 0x41), 0, 0,
                 std::nullopt},
        GateCase{"GlobalCaptureOpensGate", true, false, false, key(Kind::KeyPress, 0x41), 1, 1, kKeyA},
        GateCase{"OverlayAloneOpensGateForKeys", false, true, false, key(Kind::KeyPress, 0x41), 1, 1,
                 kKeyA},
        GateCase{"OverlayAloneOpensGateForButtons", false, true, false,
                 button(Kind::ButtonPress, Button::Left), 1, 1,
                 EmittedEvent{"global-mouse", R"({"type":"mousedown","button":1})"}},
        GateCase{"OverlayAloneOpensGateForMoves", false, true, false, move(812, 640), 1, 1,
                 EmittedEvent{"global-mouse", R"({"type":"mousemove","x":812.0,"y":640.0})"}},
        GateCase{"OverlayAloneOpensGateForWheel", false, true, false, wheel(0, -1), 1, 1,
                 EmittedEvent{"global-mouse",
                              R"({"type":"wheel","amount":1,"rotation":-1,"direction":-1})"}},
        GateCase{"KeyReleaseIsKeyup", true, false, false, key(Kind::KeyRelease, 0x0D), 1, 1,
                 EmittedEvent{"global-key",
                              R"({"type":"keyup","code":"Enter","keycode":-1,"rawcode":-1})"}},
        GateCase{"UntranslatedPressCountedNotSent", true, false, false, key(Kind::KeyPress, 0x2C), 1,
                 0, std::nullopt},
        GateCase{"UntranslatedReleaseCountedNotSent", true, false, false,
                 key(Kind::KeyRelease, 0x7C), 1, 0, std::nullopt},
        GateCase{"RightButtonRelease", true, false, false, button(Kind::ButtonRelease, Button::Right),
                 1, 1, EmittedEvent{"global-mouse", R"({"type":"mouseup","button":2})"}},
        GateCase{"MiddleButtonPress", true, false, false, button(Kind::ButtonPress, Button::Middle), 1,
                 1, EmittedEvent{"global-mouse", R"({"type":"mousedown","button":3})"}},
        GateCase{"SideButtonIsZero", true, false, false,
                 button(Kind::ButtonRelease, Button::Other, 2), 1, 1,
                 EmittedEvent{"global-mouse", R"({"type":"mouseup","button":0})"}},
        GateCase{"HorizontalWheelIsZeroTurn", true, false, false, wheel(1, 0), 1, 1,
                 EmittedEvent{"global-mouse",
                              R"({"type":"wheel","amount":0,"rotation":0,"direction":0})"}},
        GateCase{"SeveralNotchesForward", true, false, false, wheel(0, 3), 1, 1,
                 EmittedEvent{"global-mouse",
                              R"({"type":"wheel","amount":3,"rotation":3,"direction":1})"}},
        GateCase{"EmitFailureCountedNotSent", true, false, true, key(Kind::KeyPress, 0x41), 1, 0,
                 kKeyA}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(HandleInputEvent, CountersKeepGrowingAcrossEvents) {
  FakeApp app;
  AppState state;
  for (int i = 0; i < 3; ++i) handle_input_event(app, state, key(Kind::KeyPress, 0x41));
  handle_input_event(app, state, key(Kind::KeyPress, 0x13));  // Pause: no web key code
  EXPECT_EQ(state.eventsReceivedFromHook, 4u);
  EXPECT_EQ(state.eventsSentToRenderer, 3u);
  EXPECT_EQ(app.events().size(), 3u);
}

// Sounds what it is asked to (answering `takes`) and keeps what it heard.
struct RecordingSounder final : InputSounder {
  bool takes = true;
  std::vector<InputEvent> heard;
  std::vector<bool> silent;
  bool sound(const InputEvent& event, bool quiet) noexcept override {
    heard.push_back(event);
    silent.push_back(quiet);
    return takes;
  }
};

TEST(HandleInputEvent, SounderHearsWhatPassesTheGateAndMarksWhatItPlayed) {
  struct Case {
    const char* name;
    bool gate_open;
    bool takes;
    InputEvent event;
    std::size_t heard;
    std::optional<EmittedEvent> emitted;
  };
  const Case cases[] = {
      {"GateClosed", false, true, key(Kind::KeyPress, 0x41), 0, std::nullopt},
      {"KeyPlayedByTheHost", true, true, key(Kind::KeyPress, 0x41), 1,
       EmittedEvent{"global-key", R"({"type":"keydown","code":"KeyA","keycode":-1,"rawcode":-1,"played":true})"}},
      {"KeyLeftToThePage", true, false, key(Kind::KeyPress, 0x41), 1, kKeyA},
      {"ReleasePlayedByTheHost", true, true, key(Kind::KeyRelease, 0x41), 1,
       EmittedEvent{"global-key", R"({"type":"keyup","code":"KeyA","keycode":-1,"rawcode":-1,"played":true})"}},
      {"ReleaseLeftToThePage", true, false, key(Kind::KeyRelease, 0x41), 1,
       EmittedEvent{"global-key", R"({"type":"keyup","code":"KeyA","keycode":-1,"rawcode":-1})"}},
      {"ButtonPlayedByTheHost", true, true, button(Kind::ButtonPress, Button::Left), 1,
       EmittedEvent{"global-mouse", R"({"type":"mousedown","button":1,"played":true})"}},
      {"WheelPlayedByTheHost", true, true, wheel(0, -1), 1,
       EmittedEvent{"global-mouse", R"({"type":"wheel","amount":1,"rotation":-1,"direction":-1,"played":true})"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakeApp app;
    AppState state;
    state.globalCapture = c.gate_open;
    RecordingSounder sounder;
    sounder.takes = c.takes;
    handle_input_event(app, state, c.event, &sounder);
    EXPECT_EQ(sounder.heard.size(), c.heard);
    std::vector<EmittedEvent> expected;
    if (c.emitted) expected.push_back(*c.emitted);
    EXPECT_EQ(app.events(), expected);
  }
}

TEST(HandleInputEvent, MutedAndShortcutPressesStaySilentEverywhere) {
  FakeApp app;
  AppState state;
  RecordingSounder sounder;
  sounder.takes = false;  // the host does not play: the page would, unless told not to
  int shortcut_presses = 0;
  MuteShortcutWatcher shortcut([&] { ++shortcut_presses; });
  shortcut.set(parse_shortcut(kDefaultMuteShortcut));

  state.globalCapture = false;  // the shortcut works with the gate closed too
  handle_input_event(app, state, key(Kind::KeyPress, 0xA2), &sounder, &shortcut);
  handle_input_event(app, state, key(Kind::KeyPress, 0xA4), &sounder, &shortcut);
  handle_input_event(app, state, key(Kind::KeyPress, 0x4D), &sounder, &shortcut);
  EXPECT_EQ(shortcut_presses, 1);
  EXPECT_TRUE(sounder.heard.empty());

  state.globalCapture = true;
  handle_input_event(app, state, key(Kind::KeyRelease, 0x4D), &sounder, &shortcut);
  handle_input_event(app, state, key(Kind::KeyPress, 0x4D), &sounder, &shortcut);  // the shortcut again
  state.soundMuted = true;
  handle_input_event(app, state, key(Kind::KeyPress, 0x41), &sounder, &shortcut);
  handle_input_event(app, state, button(Kind::ButtonPress, Button::Left), &sounder, &shortcut);
  state.soundMuted = false;
  handle_input_event(app, state, key(Kind::KeyPress, 0x42), &sounder, &shortcut);

  EXPECT_EQ(shortcut_presses, 2);
  EXPECT_EQ(sounder.silent, (std::vector<bool>{false, true, true, true, false}));
  const auto events = app.events();
  ASSERT_EQ(events.size(), 5u);
  EXPECT_EQ(events[1].payload, R"({"type":"keydown","code":"KeyM","keycode":-1,"rawcode":-1,"played":true})");
  EXPECT_EQ(events[2].payload, R"({"type":"keydown","code":"KeyA","keycode":-1,"rawcode":-1,"played":true})");
  EXPECT_EQ(events[3].payload, R"({"type":"mousedown","button":1,"played":true})");
  EXPECT_EQ(events[4].payload, R"({"type":"keydown","code":"KeyB","keycode":-1,"rawcode":-1})");
}

TEST(HookStateJson, KeysInOrderAndGateFromEitherFlag) {
  AppState state;
  EXPECT_EQ(hook_state_json(state),
            R"({"hookRunning":true,"nativeReady":false,"eventsReceivedFromHook":0,"eventsSentToRenderer":0,)"
            R"("listener":"X11","waylandSession":false,"inputDevicesDenied":false})");

  state.globalCapture = false;
  EXPECT_EQ(hook_state_json(state).substr(0, 20), R"({"hookRunning":false)");

  state.miniKeyboardOverlayVisible = true;
  state.nativeReady = true;
  state.eventsReceivedFromHook = 18446744073709551615u;
  state.eventsSentToRenderer = 7;
  state.waylandSession = true;
  state.inputDevicesListener = true;
  EXPECT_EQ(hook_state_json(state),
            R"({"hookRunning":true,"nativeReady":true,"eventsReceivedFromHook":18446744073709551615,"eventsSentToRenderer":7,)"
            R"("listener":"input devices","waylandSession":true,"inputDevicesDenied":false})");

  state.inputDevicesListener = false;
  state.inputDevicesDenied = true;
  EXPECT_EQ(hook_state_json(state).substr(hook_state_json(state).find("\"listener\"")),
            R"("listener":"X11","waylandSession":true,"inputDevicesDenied":true})");
}

// Waits for a condition changed by the detached listener thread.
template <class Predicate>
bool eventually(Predicate done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST(StartCaptureService, ListenerEventsReachThePagesInOrder) {
  FakeApp app;
  auto state = std::make_shared<AppState>();
  start_capture_service(app, state,
                        std::make_unique<FakeListener>(std::vector<InputEvent>{
                            key(Kind::KeyPress, 0x41), key(Kind::KeyRelease, 0x41), move(3, 4)}));

  // The counter is raised after the emission returned, so the fake is idle afterwards.
  ASSERT_TRUE(eventually([&] { return state->eventsSentToRenderer.load() == 3; }));
  const auto events = app.events();
  ASSERT_EQ(events.size(), 4u);
  // The capture state goes out on the main thread; the listener's events in input order.
  std::vector<EmittedEvent> input;
  for (const auto& e : events) {
    if (e.name == "global-capture-state")
      EXPECT_EQ(e.payload, R"({"running":true})");
    else
      input.push_back(e);
  }
  EXPECT_EQ(input, (std::vector<EmittedEvent>{
                       kKeyA,
                       {"global-key", R"({"type":"keyup","code":"KeyA","keycode":-1,"rawcode":-1})"},
                       {"global-mouse", R"({"type":"mousemove","x":3.0,"y":4.0})"}}));
}

TEST(StartCaptureService, FailedListenerIsSilentAndWithoutMainNoCaptureState) {
  FakeApp app(/*with_main=*/false);
  auto state = std::make_shared<AppState>();
  start_capture_service(app, state, std::make_unique<FakeListener>(std::vector<InputEvent>{},
                                                                   "cannot open the X display"));
  // The thread drops its reference to the state when it ends.
  ASSERT_TRUE(eventually([&] { return state.use_count() == 1; }));
  EXPECT_TRUE(app.events().empty());
  EXPECT_FALSE(state->nativeReady);
}

}  // namespace
}  // namespace sonitap::capture
