#include "capture/listener_choice.hpp"

#include <cstring>

namespace sonitap::capture {

SessionType session_type(const char* xdg_session_type, const char* wayland_display) {
  const bool wayland_named =
      xdg_session_type != nullptr && std::strcmp(xdg_session_type, "wayland") == 0;
  const bool wayland_socket = wayland_display != nullptr && wayland_display[0] != '\0';
  return wayland_named || wayland_socket ? SessionType::Wayland : SessionType::X11;
}

ListenerKind choose_listener(SessionType session, DeviceAccess access) {
  // Without readable devices the X listener still hears the XWayland programs.
  if (session == SessionType::Wayland && access == DeviceAccess::Readable)
    return ListenerKind::InputDevices;
  return ListenerKind::X11Record;
}

std::string_view listener_name(ListenerKind kind) {
  return kind == ListenerKind::InputDevices ? "input devices" : "X11";
}

}  // namespace sonitap::capture
