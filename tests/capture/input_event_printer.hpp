#pragma once

// Readable InputEvents in test failure messages.

#include <ostream>

#include "capture/input_event.hpp"

namespace sonitap::capture {

inline void PrintTo(const InputEvent& e, std::ostream* os) {
  static const char* const kinds[] = {"KeyPress", "KeyRelease", "ButtonPress",
                                      "ButtonRelease", "MouseMove", "Wheel"};
  static const char* const buttons[] = {"Left", "Right", "Middle", "Other"};
  *os << kinds[static_cast<int>(e.kind)];
  switch (e.kind) {
    case InputEvent::Kind::KeyPress:
    case InputEvent::Kind::KeyRelease: *os << " vk=0x" << std::hex << e.virtual_key << std::dec; break;
    case InputEvent::Kind::ButtonPress:
    case InputEvent::Kind::ButtonRelease:
      *os << " " << buttons[static_cast<int>(e.button)] << " " << int(e.other_button);
      break;
    case InputEvent::Kind::MouseMove: *os << " " << e.x << "," << e.y; break;
    case InputEvent::Kind::Wheel: *os << " " << e.delta_x << "," << e.delta_y; break;
  }
}

}  // namespace sonitap::capture
