#pragma once

#include <cstdint>

namespace sonitap::capture {

// One input event as a system-wide listener delivers it.
struct InputEvent {
  enum class Kind : std::uint8_t { KeyPress, KeyRelease, ButtonPress, ButtonRelease, MouseMove, Wheel };
  enum class Button : std::uint8_t { Left, Right, Middle, Other };

  Kind kind{};
  std::uint16_t virtual_key = 0;  // KeyPress / KeyRelease: Windows virtual-key code
  Button button{};                // ButtonPress / ButtonRelease
  std::uint8_t other_button = 0;  // Button::Other: the side button's number (1 or 2)
  double x = 0, y = 0;            // MouseMove: screen coordinates
  std::int64_t delta_x = 0;       // Wheel: notches; one of the two is always 0
  std::int64_t delta_y = 0;

  bool operator==(const InputEvent&) const = default;
};

}  // namespace sonitap::capture
