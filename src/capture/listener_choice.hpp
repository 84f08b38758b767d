#pragma once

// Which system-wide listener hears the desktop. X RECORD hears every X client, which on a
// Wayland session means only the programs running through XWayland; there the kernel's
// input devices are the one complete source, when the user may read them.

#include <cstdint>
#include <string_view>

namespace sonitap::capture {

enum class SessionType : std::uint8_t { X11, Wayland };

// What opening the seat's input devices showed. Only looked at on a Wayland session.
enum class DeviceAccess : std::uint8_t {
  NotChecked,  // the devices were not tried
  Readable,    // at least one device could be opened
  Denied,      // devices exist, but none could be opened for lack of permission
  NoDevices,   // nothing to open, or the device library could not start
};

enum class ListenerKind : std::uint8_t { X11Record, InputDevices };

// The session type from XDG_SESSION_TYPE and WAYLAND_DISPLAY (null when unset). Anything
// that is not clearly Wayland keeps the X listener, as before.
SessionType session_type(const char* xdg_session_type, const char* wayland_display);

// The listener for a session whose devices showed `access`.
ListenerKind choose_listener(SessionType session, DeviceAccess access);

// The listener's name as "get_hook_state" and the settings panel show it.
std::string_view listener_name(ListenerKind kind);

}  // namespace sonitap::capture
