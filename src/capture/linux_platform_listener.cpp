// The platform listener of Linux builds: the session's choice between X RECORD and the
// kernel's input devices.

#include <cstdlib>
#include <memory>

#include "capture/libinput/libinput_device_source.hpp"
#include "capture/session_listener.hpp"
#include "capture/x11/record_listener.hpp"

namespace sonitap::capture {

std::unique_ptr<Listener> make_platform_listener(SharedAppState state) {
  SessionListener::Parts parts;
  parts.session = session_type(std::getenv("XDG_SESSION_TYPE"), std::getenv("WAYLAND_DISPLAY"));
  parts.make_x_listener = [] { return std::make_unique<x11::RecordListener>(); };
  parts.make_device_source = [] {
    const char* seat = std::getenv("XDG_SEAT");
    return std::make_unique<libinput::LibinputDeviceSource>(
        seat != nullptr && *seat != '\0' ? seat : "seat0");
  };
  return std::make_unique<SessionListener>(std::move(state), std::move(parts));
}

}  // namespace sonitap::capture
