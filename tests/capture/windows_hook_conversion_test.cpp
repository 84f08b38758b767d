#include "capture/windows/hook_conversion.hpp"
#include "input_event_printer.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace sonitap::capture::windows {
namespace {

using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

TEST(WindowsHookConversion, KeyboardNotifications) {
  struct Case {
    int code;
    std::uint32_t message;
    std::uint32_t vk;
    std::optional<InputEvent> expected;
  };
  for (const Case& c : std::vector<Case>{
           {kHcAction, kWmKeyDown, 0x41, InputEvent{.kind = Kind::KeyPress, .virtual_key = 0x41}},
           {kHcAction, kWmSysKeyDown, 0xA4, InputEvent{.kind = Kind::KeyPress, .virtual_key = 0xA4}},
           {kHcAction, kWmKeyUp, 0x0D, InputEvent{.kind = Kind::KeyRelease, .virtual_key = 0x0D}},
           {kHcAction, kWmSysKeyUp, 0x79, InputEvent{.kind = Kind::KeyRelease, .virtual_key = 0x79}},
           // Only the low 16 bits name the key.
           {kHcAction, kWmKeyDown, 0x12340041,
            InputEvent{.kind = Kind::KeyPress, .virtual_key = 0x41}},
           {3, kWmKeyDown, 0x41, std::nullopt},  // HC_NOREMOVE and other codes
           {kHcAction, 0x0102, 0x41, std::nullopt},  // WM_CHAR
       }) {
    // Scan code and flags (extended, injected) do not matter.
    EXPECT_EQ(convert_keyboard_notification(c.code, c.message, {c.vk, 0x1C, 0x11}), c.expected)
        << std::hex << c.message << " " << c.vk;
  }
}

TEST(WindowsHookConversion, MouseNotifications) {
  struct Case {
    int code;
    std::uint32_t message;
    MouseHookData data;
    std::optional<InputEvent> expected;
  };
  auto buttons = [](Kind kind, Button button, std::uint8_t other = 0) {
    return InputEvent{.kind = kind, .button = button, .other_button = other};
  };
  auto wheel = [](std::int64_t dx, std::int64_t dy) {
    return InputEvent{.kind = Kind::Wheel, .delta_x = dx, .delta_y = dy};
  };
  auto high = [](std::int16_t word) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(word)) << 16;
  };
  for (const Case& c : std::vector<Case>{
           {kHcAction, kWmMouseMove, {-1920, 812, 0},
            InputEvent{.kind = Kind::MouseMove, .x = -1920, .y = 812}},
           {kHcAction, kWmLButtonDown, {}, buttons(Kind::ButtonPress, Button::Left)},
           {kHcAction, kWmLButtonUp, {}, buttons(Kind::ButtonRelease, Button::Left)},
           {kHcAction, kWmRButtonDown, {}, buttons(Kind::ButtonPress, Button::Right)},
           {kHcAction, kWmRButtonUp, {}, buttons(Kind::ButtonRelease, Button::Right)},
           {kHcAction, kWmMButtonDown, {}, buttons(Kind::ButtonPress, Button::Middle)},
           {kHcAction, kWmMButtonUp, {}, buttons(Kind::ButtonRelease, Button::Middle)},
           {kHcAction, kWmXButtonDown, {0, 0, high(1)}, buttons(Kind::ButtonPress, Button::Other, 1)},
           {kHcAction, kWmXButtonUp, {0, 0, high(2) | 0xFFFF},
            buttons(Kind::ButtonRelease, Button::Other, 2)},
           {kHcAction, kWmMouseWheel, {0, 0, high(120)}, wheel(0, 1)},
           {kHcAction, kWmMouseWheel, {0, 0, high(-120)}, wheel(0, -1)},
           {kHcAction, kWmMouseWheel, {0, 0, high(360)}, wheel(0, 3)},
           // Sub-notch deltas truncate toward zero, in both directions.
           {kHcAction, kWmMouseWheel, {0, 0, high(119)}, wheel(0, 0)},
           {kHcAction, kWmMouseWheel, {0, 0, high(-239)}, wheel(0, -1)},
           {kHcAction, kWmMouseHWheel, {0, 0, high(-240)}, wheel(-2, 0)},
           {kHcAction, kWmLButtonDblClk, {}, std::nullopt},
           {kHcAction, kWmRButtonDblClk, {}, std::nullopt},
           {kHcAction, kWmMButtonDblClk, {}, std::nullopt},
           {kHcAction, kWmXButtonDblClk, {0, 0, high(1)}, std::nullopt},
           {kHcAction, 0x0100, {}, std::nullopt},
           {1, kWmLButtonDown, {}, std::nullopt},
       }) {
    EXPECT_EQ(convert_mouse_notification(c.code, c.message, c.data), c.expected)
        << std::hex << c.message << " " << c.data.mouseData;
  }
}

}  // namespace
}  // namespace sonitap::capture::windows
