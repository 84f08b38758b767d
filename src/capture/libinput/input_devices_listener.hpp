#pragma once

#include <memory>
#include <string>

#include "capture/libinput/device_source.hpp"
#include "capture/listener.hpp"

namespace sonitap::capture::libinput {

// Hears the keyboards and mice of the seat by reading the kernel's input devices through
// a device source. Devices that come and go are followed; a device that fails is dropped
// by the source and the others go on. The devices are only read, never grabbed: every
// event still reaches the compositor and the focused program.
class InputDevicesListener final : public Listener {
 public:
  // `source` has been opened (its access was what chose this listener).
  explicit InputDevicesListener(std::unique_ptr<DeviceSource> source);

  // Returns only when the source cannot go on.
  std::string listen(Callback callback) override;

 private:
  std::unique_ptr<DeviceSource> source_;
};

}  // namespace sonitap::capture::libinput
