// The input devices' listener must deliver exactly what the X listener delivers for the
// same physical input, so that the key table stays the one translation.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <array>
#include <cstring>
#include <optional>
#include <vector>

#include "capture/libinput/device_conversion.hpp"
#include "capture/libinput/device_tracker.hpp"
#include "capture/x11/recorded_event.hpp"
#include "fake_device_source.hpp"
#include "input_event_printer.hpp"
#include "keys/linux_key_codes.hpp"

namespace sonitap::capture::libinput {
namespace {

using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

InputEvent vk(Kind kind, std::uint16_t virtual_key) {
  return {.kind = kind, .virtual_key = virtual_key};
}
InputEvent btn(Kind kind, Button b, std::uint8_t other = 0) {
  return {.kind = kind, .button = b, .other_button = other};
}
InputEvent notch(std::int64_t dx, std::int64_t dy) {
  return {.kind = Kind::Wheel, .delta_x = dx, .delta_y = dy};
}

TEST(InputDevicesConversion, KeysAsATable) {
  struct Case {
    std::uint32_t code;
    bool pressed;
    bool num_lock;
    InputEvent expected;
  };
  for (const Case& c : std::vector<Case>{
           {KEY_A, true, true, vk(Kind::KeyPress, 'A')},
           {KEY_A, false, false, vk(Kind::KeyRelease, 'A')},
           {KEY_1, true, true, vk(Kind::KeyPress, '1')},
           {KEY_LEFTSHIFT, true, true, vk(Kind::KeyPress, 0xA0)},
           {KEY_RIGHTALT, false, true, vk(Kind::KeyRelease, 0xA5)},
           {KEY_LEFTMETA, true, true, vk(Kind::KeyPress, 0x5B)},
           {KEY_KP7, true, true, vk(Kind::KeyPress, 0x67)},   // Numpad7
           {KEY_KP7, true, false, vk(Kind::KeyPress, 0x24)},  // Home
           {KEY_KP5, true, false, vk(Kind::KeyPress, 0x0C)},  // Clear
           {KEY_KPDOT, false, false, vk(Kind::KeyRelease, 0x2E)},
           {KEY_KPENTER, true, true, vk(Kind::KeyPress, 0x0D)},
           {KEY_SYSRQ, true, true, vk(Kind::KeyPress, 0x2C)},
           {KEY_F24, true, true, vk(Kind::KeyPress, 0x87)},
           // Beyond what an X key code can name, and beyond the kernel's range.
           {KEY_MICMUTE, true, true, vk(Kind::KeyPress, keys::kNoVirtualKey)},
           {KEY_BRIGHTNESS_MENU, false, true, vk(Kind::KeyRelease, keys::kNoVirtualKey)},
           {0xFFFFFFFF, true, true, vk(Kind::KeyPress, keys::kNoVirtualKey)},
       }) {
    EXPECT_EQ(key_event(c.code, c.pressed, c.num_lock), c.expected)
        << "code " << c.code << " num lock " << c.num_lock;
  }
}

// A core key press on the wire, as the X listener receives it for the same key.
std::array<unsigned char, x11::kCoreEventSize> x_key_press(unsigned keycode, std::uint16_t state) {
  std::array<unsigned char, x11::kCoreEventSize> bytes{};
  bytes[0] = x11::kCoreKeyPress;
  bytes[1] = static_cast<unsigned char>(keycode);
  std::memcpy(&bytes[28], &state, 2);
  return bytes;
}

TEST(InputDevicesConversion, EveryKeyMatchesTheXListener) {
  constexpr unsigned kNumLockMask = 1u << 4;
  for (std::uint32_t code = 0; code + keys::kEvdevOffset < 0x100; ++code) {
    for (const bool num_lock : {true, false}) {
      const auto wire = x_key_press(code + keys::kEvdevOffset, num_lock ? kNumLockMask : 0);
      const auto from_x = x11::decode_recorded_event(wire.data(), wire.size(), kNumLockMask);
      ASSERT_TRUE(from_x);
      EXPECT_EQ(key_event(code, true, num_lock), *from_x) << "code " << code;
    }
  }
}

TEST(InputDevicesConversion, ButtonsAsATable) {
  struct Case {
    std::uint32_t code;
    bool pressed;
    std::optional<InputEvent> expected;
  };
  for (const Case& c : std::vector<Case>{
           {BTN_LEFT, true, btn(Kind::ButtonPress, Button::Left)},
           {BTN_LEFT, false, btn(Kind::ButtonRelease, Button::Left)},
           {BTN_RIGHT, true, btn(Kind::ButtonPress, Button::Right)},
           {BTN_MIDDLE, false, btn(Kind::ButtonRelease, Button::Middle)},
           // X buttons 8 and 9, which the X listener reports as side buttons 1 and 2.
           {BTN_SIDE, true, btn(Kind::ButtonPress, Button::Other, 1)},
           {BTN_EXTRA, false, btn(Kind::ButtonRelease, Button::Other, 2)},
           {BTN_FORWARD, true, btn(Kind::ButtonPress, Button::Other, 3)},
           {BTN_BACK, true, btn(Kind::ButtonPress, Button::Other, 4)},
           {BTN_TASK, true, btn(Kind::ButtonPress, Button::Other, 5)},
           // Not mouse buttons: tablet pens, joysticks, touch.
           {BTN_TOUCH, true, std::nullopt},
           {BTN_0, true, std::nullopt},
           {BTN_TRIGGER, false, std::nullopt},
           {KEY_A, true, std::nullopt},
       }) {
    EXPECT_EQ(button_event(c.code, c.pressed), c.expected) << "code " << c.code;
  }
}

TEST(InputDevicesConversion, WheelsAndScrollingInWholeNotches) {
  struct Case {
    const char* what;
    std::vector<DeviceEvent> events;
    std::vector<InputEvent> expected;
  };
  constexpr auto V = ScrollAxis::Vertical;
  constexpr auto H = ScrollAxis::Horizontal;
  for (const Case& c : std::vector<Case>{
           // The kernel counts down as positive; the X listener counts a notch up as +1.
           {"one notch up", {wheel(1, V, -120)}, {notch(0, 1)}},
           {"one notch down", {wheel(1, V, 120)}, {notch(0, -1)}},
           {"right and left", {wheel(1, H, 120), wheel(1, H, -120)}, {notch(1, 0), notch(-1, 0)}},
           {"two notches at once", {wheel(1, V, 240)}, {notch(0, -1), notch(0, -1)}},
           {"high resolution halves",
            {wheel(1, V, 60), wheel(1, V, 60), wheel(1, V, 60)},
            {notch(0, -1)}},
           {"a turn back starts over",
            {wheel(1, V, 90), wheel(1, V, -60), wheel(1, V, -60)},
            {notch(0, 1)}},
           {"axes are counted apart",
            {wheel(1, V, 60), wheel(1, H, 60), wheel(1, V, 60)},
            {notch(0, -1)}},
           {"devices are counted apart", {wheel(1, V, 60), wheel(2, V, 60)}, {}},
           {"touchpad scrolling", {scroll(1, V, -10), scroll(1, V, -10)}, {notch(0, 1)}},
           {"a scroll stop forgets the rest",
            {scroll(1, V, 10), scroll(1, V, 0), scroll(1, V, 10)},
            {}},
           {"a wild amount is bounded",
            {wheel(1, V, 1e300)},
            std::vector<InputEvent>(100, notch(0, -1))},
           {"not a number", {wheel(1, V, std::numeric_limits<double>::quiet_NaN())}, {}},
       }) {
    std::vector<InputEvent> delivered;
    const Listener::Callback collect = [&](const InputEvent& e) { delivered.push_back(e); };
    DeviceTracker tracker(collect);
    tracker.on_device_event(added(1, false));
    tracker.on_device_event(added(2, false));
    for (const DeviceEvent& event : c.events) tracker.on_device_event(event);
    EXPECT_EQ(delivered, c.expected) << c.what;
  }
}

TEST(InputDevicesConversion, NumLockFollowsTheFirstKeyboardAndItsKey) {
  std::vector<InputEvent> delivered;
  const Listener::Callback collect = [&](const InputEvent& e) { delivered.push_back(e); };
  DeviceTracker tracker(collect);
  tracker.on_device_event(added(1, true, /*num_lock=*/false));
  tracker.on_device_event(added(2, true, /*num_lock=*/true));  // not lit to match yet
  tracker.on_device_event(key(2, KEY_KP8, true));
  tracker.on_device_event(key(1, KEY_NUMLOCK, true));
  tracker.on_device_event(key(1, KEY_NUMLOCK, false));
  tracker.on_device_event(key(2, KEY_KP8, false));
  EXPECT_EQ(delivered, (std::vector<InputEvent>{
                           vk(Kind::KeyPress, 0x26),  // Up: Num Lock off
                           vk(Kind::KeyPress, 0x90), vk(Kind::KeyRelease, 0x90),
                           vk(Kind::KeyRelease, 0x68),  // Numpad8: on
                       }));
}

}  // namespace
}  // namespace sonitap::capture::libinput
