#pragma once

// Kernel input codes to InputEvents, delivered exactly as the X listener delivers the same
// physical input: keys through the one X key map, buttons with the X server's numbering,
// and wheels in whole notches.

#include <cstdint>
#include <optional>

#include "capture/input_event.hpp"
#include "capture/libinput/device_source.hpp"

namespace sonitap::capture::libinput {

// One notch of a high-resolution wheel, as the kernel counts it.
inline constexpr double kWheelUnitsPerNotch = 120;
// Finger scrolling distance per notch: the X server's libinput driver default, so a
// touchpad sounds as often as it does under X.
inline constexpr double kScrollDistancePerNotch = 15;

// A key press or release; keys without a virtual-key code carry keys::kNoVirtualKey.
InputEvent key_event(std::uint32_t code, bool pressed, bool num_lock);

// A button press or release; nothing for codes that are not mouse buttons.
std::optional<InputEvent> button_event(std::uint32_t code, bool pressed);

// One wheel notch on `axis` in the direction of `sign` (down or right when positive).
InputEvent wheel_notch(ScrollAxis axis, int sign);

// Gathers wheel or scroll amounts into whole notches; what is left waits for more in the
// same direction. A turn the other way, or a stop (amount 0), starts from zero.
class NotchCounter {
 public:
  explicit NotchCounter(double units_per_notch) : units_per_notch_(units_per_notch) {}

  // The whole notches `amount` completes, signed like the amount.
  int add(double amount);

 private:
  double units_per_notch_;
  double remainder_ = 0;
};

}  // namespace sonitap::capture::libinput
