#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "capture/x11/record_listener.hpp"
#include "capture/x11/recorded_event.hpp"
#include "input_event_printer.hpp"
#include "x11_test_display.hpp"
#include "keys/linux_key_codes.hpp"

namespace sonitap::capture::x11 {
namespace {

using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

constexpr unsigned kNumLockMask = 1u << 4;  // Mod2

// One core event on the wire, in the host's byte order.
std::array<unsigned char, kCoreEventSize> wire_event(unsigned type, unsigned detail,
                                                     std::int16_t root_x = 0,
                                                     std::int16_t root_y = 0,
                                                     std::uint16_t state = 0) {
  std::array<unsigned char, kCoreEventSize> bytes{};
  bytes[0] = static_cast<unsigned char>(type);
  bytes[1] = static_cast<unsigned char>(detail);
  std::memcpy(&bytes[20], &root_x, 2);
  std::memcpy(&bytes[22], &root_y, 2);
  std::memcpy(&bytes[28], &state, 2);
  return bytes;
}

TEST(DecodeRecordedEvent, CoreEventsBecomeInputEvents) {
  struct Case {
    const char* what;
    std::array<unsigned char, kCoreEventSize> bytes;
    std::optional<InputEvent> expected;
  };
  auto wheel = [](std::int64_t dx, std::int64_t dy) {
    return InputEvent{.kind = Kind::Wheel, .delta_x = dx, .delta_y = dy};
  };
  auto button = [](Kind kind, Button b, std::uint8_t other = 0) {
    return InputEvent{.kind = kind, .button = b, .other_button = other};
  };
  const unsigned a = KEY_A + keys::kEvdevOffset;
  const unsigned kp7 = KEY_KP7 + keys::kEvdevOffset;
  for (const Case& c : std::vector<Case>{
           {"key press", wire_event(kCoreKeyPress, a),
            InputEvent{.kind = Kind::KeyPress, .virtual_key = 'A'}},
           {"key release", wire_event(kCoreKeyRelease, a),
            InputEvent{.kind = Kind::KeyRelease, .virtual_key = 'A'}},
           {"sent event", wire_event(kCoreKeyPress | 0x80, a),
            InputEvent{.kind = Kind::KeyPress, .virtual_key = 'A'}},
           {"keypad, num lock on", wire_event(kCoreKeyPress, kp7, 0, 0, kNumLockMask | 1),
            InputEvent{.kind = Kind::KeyPress, .virtual_key = 0x67}},
           {"keypad, num lock off", wire_event(kCoreKeyRelease, kp7, 0, 0, 1 | 4),
            InputEvent{.kind = Kind::KeyRelease, .virtual_key = 0x24}},
           {"left", wire_event(kCoreButtonPress, 1), button(Kind::ButtonPress, Button::Left)},
           {"middle", wire_event(kCoreButtonRelease, 2), button(Kind::ButtonRelease, Button::Middle)},
           {"right", wire_event(kCoreButtonPress, 3), button(Kind::ButtonPress, Button::Right)},
           {"back", wire_event(kCoreButtonPress, 8), button(Kind::ButtonPress, Button::Other, 1)},
           {"forward", wire_event(kCoreButtonRelease, 9),
            button(Kind::ButtonRelease, Button::Other, 2)},
           {"wheel forward", wire_event(kCoreButtonPress, 4), wheel(0, 1)},
           {"wheel backward", wire_event(kCoreButtonPress, 5), wheel(0, -1)},
           {"wheel left", wire_event(kCoreButtonPress, 6), wheel(-1, 0)},
           {"wheel right", wire_event(kCoreButtonPress, 7), wheel(1, 0)},
           {"wheel release", wire_event(kCoreButtonRelease, 4), std::nullopt},
           {"motion", wire_event(kCoreMotionNotify, 0, 1919, -5),
            InputEvent{.kind = Kind::MouseMove, .x = 1919, .y = -5}},
           {"other type", wire_event(12 /* Expose */, 0), std::nullopt},
       }) {
    EXPECT_EQ(decode_recorded_event(c.bytes.data(), c.bytes.size(), kNumLockMask), c.expected)
        << c.what;
  }
  const auto press = wire_event(kCoreKeyPress, a);
  EXPECT_EQ(decode_recorded_event(press.data(), press.size() - 1, kNumLockMask), std::nullopt);
  EXPECT_EQ(decode_recorded_event(nullptr, 0, kNumLockMask), std::nullopt);
}

TEST(RecordListener, FailsWithoutADisplay) {
  ::setenv("DISPLAY", "/nonexistent/socket:0", 1);
  RecordListener listener;
  bool called = false;
  EXPECT_FALSE(listener.listen([&](const InputEvent&) { called = true; }).empty());
  EXPECT_FALSE(called);
}

class RecordedEvents {
 public:
  void add(const InputEvent& event) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(event);
    }
    changed_.notify_all();
  }
  template <class Predicate>
  bool wait_for(Predicate done, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return done(events_); });
  }
  std::vector<InputEvent> snapshot() {
    std::lock_guard lock(mutex_);
    return events_;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<InputEvent> events_;
};

bool contains(const std::vector<InputEvent>& events, const InputEvent& wanted) {
  return std::find(events.begin(), events.end(), wanted) != events.end();
}

TEST(RecordListener, SeesInjectedInputOfTheWholeDisplay) {
  testing::Xvfb xvfb;
  if (xvfb.display().empty()) GTEST_SKIP() << "Xvfb could not be started";
  ::setenv("DISPLAY", xvfb.display().c_str(), 1);

  RecordListener listener;
  RecordedEvents recorded;
  std::string error = "still listening";
  std::thread thread([&] { error = listener.listen([&](const InputEvent& e) { recorded.add(e); }); });

  testing::InputInjector input(xvfb.display());
  ASSERT_TRUE(input.ok());

  // Recording starts some time after listen() was called: nudge the pointer until the
  // listener reports it.
  const InputEvent probe{.kind = Kind::MouseMove, .x = 1, .y = 1};
  bool ready = false;
  for (int attempt = 0; attempt < 300 && !ready; ++attempt) {
    input.move(0, 0);
    input.move(1, 1);
    input.flush();
    ready = recorded.wait_for([&](const auto& events) { return contains(events, probe); },
                              std::chrono::milliseconds(100));
  }
  if (!ready) {
    listener.stop();
    thread.join();
    FAIL() << "no recorded motion; listen() said: " << error;
  }

  auto key = [&](unsigned evdev, bool press) { input.key(evdev + keys::kEvdevOffset, press); };
  auto click = [&](unsigned button) {
    input.button(button, true);
    input.button(button, false);
  };
  key(KEY_A, true);
  key(KEY_A, false);
  key(KEY_KP7, true);  // Num Lock is off on a fresh server
  key(KEY_KP7, false);
  key(KEY_NUMLOCK, true);
  key(KEY_NUMLOCK, false);
  key(KEY_KP7, true);
  key(KEY_KP7, false);
  click(1);
  click(3);
  click(4);
  click(5);
  click(8);
  input.move(321, 123);
  input.flush();

  const std::vector<InputEvent> expected = {
      {.kind = Kind::KeyPress, .virtual_key = 'A'},
      {.kind = Kind::KeyRelease, .virtual_key = 'A'},
      {.kind = Kind::KeyPress, .virtual_key = 0x24},
      {.kind = Kind::KeyRelease, .virtual_key = 0x24},
      {.kind = Kind::KeyPress, .virtual_key = 0x90},
      {.kind = Kind::KeyRelease, .virtual_key = 0x90},
      {.kind = Kind::KeyPress, .virtual_key = 0x67},
      {.kind = Kind::KeyRelease, .virtual_key = 0x67},
      {.kind = Kind::ButtonPress, .button = Button::Left},
      {.kind = Kind::ButtonRelease, .button = Button::Left},
      {.kind = Kind::ButtonPress, .button = Button::Right},
      {.kind = Kind::ButtonRelease, .button = Button::Right},
      {.kind = Kind::Wheel, .delta_y = 1},
      {.kind = Kind::Wheel, .delta_y = -1},
      {.kind = Kind::ButtonPress, .button = Button::Other, .other_button = 1},
      {.kind = Kind::ButtonRelease, .button = Button::Other, .other_button = 1},
      {.kind = Kind::MouseMove, .x = 321, .y = 123},
  };
  const bool all_seen = recorded.wait_for(
      [&](const std::vector<InputEvent>& events) { return contains(events, expected.back()); },
      std::chrono::seconds(30));
  listener.stop();
  thread.join();
  EXPECT_EQ(error, "");
  ASSERT_TRUE(all_seen) << "the injected input was not recorded";

  // Everything from the first injected key on, in order.
  const std::vector<InputEvent> events = recorded.snapshot();
  const auto first_key = std::find(events.begin(), events.end(), expected.front());
  ASSERT_NE(first_key, events.end());
  EXPECT_EQ(std::vector<InputEvent>(first_key, events.end()), expected);
}

}  // namespace
}  // namespace sonitap::capture::x11
