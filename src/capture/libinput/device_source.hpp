#pragma once

// The seam between the kernel's input devices and the listener. A device source reports
// what the devices do in kernel terms (key and button codes, wheel and scroll amounts,
// devices coming and going); everything from there to InputEvents is plain logic that a
// fake source can drive in tests.

#include <cstdint>
#include <optional>

#include "capture/listener_choice.hpp"

namespace sonitap::capture::libinput {

// Stable for as long as the device is present; a later device may reuse the value.
using DeviceId = std::uintptr_t;

enum class ScrollAxis : std::uint8_t { Vertical, Horizontal };

struct DeviceEvent {
  enum class Kind : std::uint8_t {
    Added,    // a keyboard or pointing device can now be read
    Removed,  // it is gone (unplugged, or it failed)
    Key,      // code: kernel key code (KEY_*)
    Button,   // code: kernel button code (BTN_*)
    Wheel,    // amount: wheel turn in 1/120 notches, as the kernel's high-resolution wheel
    Scroll,   // amount: finger or continuous scrolling distance (touchpads, trackpoints)
  };

  Kind kind{};
  DeviceId device = 0;
  std::uint32_t code = 0;
  bool pressed = false;  // Key, Button
  ScrollAxis axis{};     // Wheel, Scroll: positive amounts go down or right
  double amount = 0;
  // Added: whether the device can deliver keys, and its Num Lock light where it has one.
  bool keyboard = false;
  std::optional<bool> num_lock;
};

// Receives device events one at a time, on the reading thread.
class DeviceEventSink {
 public:
  virtual void on_device_event(const DeviceEvent& event) = 0;

 protected:
  ~DeviceEventSink() = default;
};

class DeviceSource {
 public:
  virtual ~DeviceSource() = default;

  // Opens every input device of the seat that can be opened and starts watching for
  // devices that come later. Called once, before read().
  virtual DeviceAccess open() = 0;

  // Waits until the devices have something to report, then hands every event to `sink`,
  // in order. Returns false once the source cannot go on or was stopped.
  virtual bool read(DeviceEventSink& sink) = 0;
};

}  // namespace sonitap::capture::libinput
