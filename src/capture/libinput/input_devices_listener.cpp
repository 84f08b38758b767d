#include "capture/libinput/input_devices_listener.hpp"

#include <utility>

#include "capture/libinput/device_tracker.hpp"

namespace sonitap::capture::libinput {

InputDevicesListener::InputDevicesListener(std::unique_ptr<DeviceSource> source)
    : source_(std::move(source)) {}

std::string InputDevicesListener::listen(Callback callback) {
  if (!source_) return "no input device source";
  DeviceTracker tracker(callback);
  while (source_->read(tracker)) {
  }
  return "the input devices can no longer be read";
}

}  // namespace sonitap::capture::libinput
