#pragma once

// The pure piece of the X11 listener: the conversion of one recorded core input event into
// an InputEvent. Kept apart from Xlib so it can be tested without a display.

#include <cstddef>
#include <cstdint>
#include <optional>

#include "capture/input_event.hpp"

namespace sonitap::capture::x11 {

// Core protocol event types of the recorded range (the values of <X11/X.h>, whose macros
// would clash with InputEvent's names) and the size of one event on the wire.
inline constexpr unsigned kCoreKeyPress = 2;
inline constexpr unsigned kCoreKeyRelease = 3;
inline constexpr unsigned kCoreButtonPress = 4;
inline constexpr unsigned kCoreButtonRelease = 5;
inline constexpr unsigned kCoreMotionNotify = 6;
inline constexpr std::size_t kCoreEventSize = 32;

// Converts one recorded core event (key press … motion, wire format in the host's byte
// order, `size` bytes)
// into an InputEvent. `num_lock_mask` is the modifier bit Num Lock is bound to. Answers
// nothing for events that carry no input of their own (wheel button releases, unknown
// types, short records).
std::optional<InputEvent> decode_recorded_event(const unsigned char* data, std::size_t size,
                                                unsigned num_lock_mask);

}  // namespace sonitap::capture::x11
