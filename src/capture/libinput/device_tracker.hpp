#pragma once

// Bookkeeping of the devices a device source reports: which are present, which keys and
// buttons each holds down, the wheel fractions each has turned, and the Num Lock state
// the keypad keys depend on. Turns device events into InputEvents for the callback.

#include <linux/input-event-codes.h>

#include <bitset>
#include <cstddef>
#include <unordered_map>

#include "capture/libinput/device_conversion.hpp"
#include "capture/libinput/device_source.hpp"
#include "capture/listener.hpp"

namespace sonitap::capture::libinput {

class DeviceTracker final : public DeviceEventSink {
 public:
  // `callback` must outlive the tracker.
  explicit DeviceTracker(const Listener::Callback& callback) : callback_(callback) {}

  // Runs for every device event. Allocates only when a device first appears.
  void on_device_event(const DeviceEvent& event) override;

 private:
  struct Device {
    bool keyboard = false;
    std::bitset<KEY_CNT> held_keys;
    std::bitset<KEY_CNT> held_buttons;
    NotchCounter wheel[2]{NotchCounter(kWheelUnitsPerNotch), NotchCounter(kWheelUnitsPerNotch)};
    NotchCounter scroll[2]{NotchCounter(kScrollDistancePerNotch),
                           NotchCounter(kScrollDistancePerNotch)};
  };

  void add(const DeviceEvent& event);
  void remove(DeviceId id);
  void key(Device& device, const DeviceEvent& event);
  void button(Device& device, const DeviceEvent& event);
  void notches(NotchCounter& counter, const DeviceEvent& event);

  const Listener::Callback& callback_;
  std::unordered_map<DeviceId, Device> devices_;
  // Most desktops start with Num Lock on; the first keyboard's light corrects it.
  bool num_lock_ = true;
};

}  // namespace sonitap::capture::libinput
