#include "capture/windows/hook_conversion.hpp"

namespace sonitap::capture::windows {

namespace {

// The signed high word of mouseData: the wheel delta, or the X button number.
std::int16_t high_word(std::uint32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value >> 16));
}

InputEvent button_event(InputEvent::Kind kind, InputEvent::Button button) {
  InputEvent event;
  event.kind = kind;
  event.button = button;
  return event;
}

}  // namespace

std::optional<InputEvent> convert_keyboard_notification(int code, std::uint32_t message,
                                                        const KeyboardHookData& data) {
  if (code != kHcAction) return std::nullopt;
  InputEvent event;
  switch (message) {
    case kWmKeyDown:
    case kWmSysKeyDown: event.kind = InputEvent::Kind::KeyPress; break;
    case kWmKeyUp:
    case kWmSysKeyUp: event.kind = InputEvent::Kind::KeyRelease; break;
    default: return std::nullopt;
  }
  event.virtual_key = static_cast<std::uint16_t>(data.vkCode & 0xFFFF);
  return event;
}

std::optional<InputEvent> convert_mouse_notification(int code, std::uint32_t message,
                                                     const MouseHookData& data) {
  if (code != kHcAction) return std::nullopt;
  using Kind = InputEvent::Kind;
  using Button = InputEvent::Button;
  switch (message) {
    case kWmMouseMove: {
      InputEvent event;
      event.kind = Kind::MouseMove;
      event.x = data.ptX;
      event.y = data.ptY;
      return event;
    }
    case kWmLButtonDown: return button_event(Kind::ButtonPress, Button::Left);
    case kWmLButtonUp: return button_event(Kind::ButtonRelease, Button::Left);
    case kWmRButtonDown: return button_event(Kind::ButtonPress, Button::Right);
    case kWmRButtonUp: return button_event(Kind::ButtonRelease, Button::Right);
    case kWmMButtonDown: return button_event(Kind::ButtonPress, Button::Middle);
    case kWmMButtonUp: return button_event(Kind::ButtonRelease, Button::Middle);
    case kWmXButtonDown:
    case kWmXButtonUp: {
      InputEvent event = button_event(
          message == kWmXButtonDown ? Kind::ButtonPress : Kind::ButtonRelease, Button::Other);
      event.other_button = static_cast<std::uint8_t>(high_word(data.mouseData) & 0xFF);
      return event;
    }
    case kWmMouseWheel:
    case kWmMouseHWheel: {
      InputEvent event;
      event.kind = Kind::Wheel;
      // Integer division truncates toward zero: a high-resolution step below one notch
      // is a zero turn.
      const std::int64_t notches = high_word(data.mouseData) / kWheelDelta;
      (message == kWmMouseWheel ? event.delta_y : event.delta_x) = notches;
      return event;
    }
    default: return std::nullopt;
  }
}

}  // namespace sonitap::capture::windows
