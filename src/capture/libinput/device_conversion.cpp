#include "capture/libinput/device_conversion.hpp"

#include <linux/input-event-codes.h>

#include <cmath>

#include "capture/x11/recorded_event.hpp"
#include "keys/linux_key_codes.hpp"

namespace sonitap::capture::libinput {

using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

InputEvent key_event(std::uint32_t code, bool pressed, bool num_lock) {
  InputEvent event;
  event.kind = pressed ? Kind::KeyPress : Kind::KeyRelease;
  // X key codes are kernel key codes + 8, so the X key map is the one translation.
  event.virtual_key = code < 0x100 - keys::kEvdevOffset
                          ? keys::virtual_key_for_keycode(code + keys::kEvdevOffset, num_lock)
                          : keys::kNoVirtualKey;
  return event;
}

std::optional<InputEvent> button_event(std::uint32_t code, bool pressed) {
  InputEvent event;
  event.kind = pressed ? Kind::ButtonPress : Kind::ButtonRelease;
  switch (code) {
    case BTN_LEFT:
      event.button = Button::Left;
      return event;
    case BTN_RIGHT:
      event.button = Button::Right;
      return event;
    case BTN_MIDDLE:
      event.button = Button::Middle;
      return event;
    default:
      break;
  }
  // The X server numbers the further mouse buttons from 8 on (side, extra, forward, back,
  // task); the X listener reports X button 8 as side button 1, 9 as 2, and so on.
  if (code >= BTN_SIDE && code <= BTN_TASK) {
    event.button = Button::Other;
    event.other_button = static_cast<std::uint8_t>(code - BTN_SIDE + 1);
    return event;
  }
  return std::nullopt;
}

InputEvent wheel_notch(ScrollAxis axis, int sign) {
  InputEvent event;
  event.kind = Kind::Wheel;
  // The X listener's convention: a notch up is +1 (X button 4), a notch right +1 (button 7).
  if (axis == ScrollAxis::Vertical)
    event.delta_y = sign > 0 ? -1 : 1;
  else
    event.delta_x = sign > 0 ? 1 : -1;
  return event;
}

namespace {
constexpr int kMaxNotchesPerReport = 100;
}  // namespace

int NotchCounter::add(double amount) {
  if (amount == 0 || !std::isfinite(amount) || (remainder_ > 0) != (amount > 0)) remainder_ = 0;
  if (!std::isfinite(amount)) return 0;
  remainder_ += amount;
  const double notches = std::trunc(remainder_ / units_per_notch_);
  remainder_ -= notches * units_per_notch_;
  // No wheel turns this far in one report; a wild value must not become a flood of notches.
  if (std::fabs(notches) > kMaxNotchesPerReport) {
    remainder_ = 0;
    return notches > 0 ? kMaxNotchesPerReport : -kMaxNotchesPerReport;
  }
  return static_cast<int>(notches);
}

}  // namespace sonitap::capture::libinput
