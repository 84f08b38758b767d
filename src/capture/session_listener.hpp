#pragma once

// The listener of a desktop session: X RECORD on X11; on Wayland the kernel's input
// devices when they can be read, with X RECORD beside them for the pointer position that
// only XWayland knows (the devices give motion, never a place on the screen).

#include <functional>
#include <memory>
#include <string>

#include "app_state.hpp"
#include "capture/libinput/device_source.hpp"
#include "capture/listener.hpp"
#include "capture/listener_choice.hpp"

namespace sonitap::capture {

class SessionListener final : public Listener {
 public:
  struct Parts {
    SessionType session = SessionType::X11;
    std::function<std::unique_ptr<Listener>()> make_x_listener;
    std::function<std::unique_ptr<libinput::DeviceSource>()> make_device_source;
  };

  // Records the session, the device access and the active listener in `state`.
  SessionListener(SharedAppState state, Parts parts);

  // Chooses, then listens. When the devices stop being readable, the X listener takes
  // every event over again. Returns only when no listener is left.
  std::string listen(Callback callback) override;

 private:
  std::string listen_to_devices(std::unique_ptr<libinput::DeviceSource> devices,
                                std::unique_ptr<Listener> x_listener, const Callback& callback);

  SharedAppState state_;
  Parts parts_;
};

}  // namespace sonitap::capture
