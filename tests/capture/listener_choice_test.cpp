#include "capture/listener_choice.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sonitap::capture {
namespace {

TEST(ListenerChoice, SessionTypeFromTheEnvironment) {
  struct Case {
    const char* xdg_session_type;
    const char* wayland_display;
    SessionType expected;
  };
  for (const Case& c : std::vector<Case>{
           {"x11", nullptr, SessionType::X11},
           {nullptr, nullptr, SessionType::X11},  // started from a plain X session
           {"tty", nullptr, SessionType::X11},
           {"wayland", nullptr, SessionType::Wayland},
           {"wayland", "wayland-0", SessionType::Wayland},
           {nullptr, "wayland-0", SessionType::Wayland},  // a compositor without logind
           {"x11", "wayland-1", SessionType::Wayland},
           {"x11", "", SessionType::X11},
           {"Wayland ", nullptr, SessionType::X11},
       }) {
    EXPECT_EQ(session_type(c.xdg_session_type, c.wayland_display), c.expected)
        << (c.xdg_session_type ? c.xdg_session_type : "(unset)") << " / "
        << (c.wayland_display ? c.wayland_display : "(unset)");
  }
}

TEST(ListenerChoice, ListenerFromSessionAndDeviceAccess) {
  struct Case {
    SessionType session;
    DeviceAccess access;
    ListenerKind expected;
  };
  using enum DeviceAccess;
  for (const Case& c : std::vector<Case>{
           // On X11 nothing changes, whatever the devices would allow.
           {SessionType::X11, NotChecked, ListenerKind::X11Record},
           {SessionType::X11, Readable, ListenerKind::X11Record},
           {SessionType::X11, Denied, ListenerKind::X11Record},
           {SessionType::Wayland, Readable, ListenerKind::InputDevices},
           // Without the devices, X RECORD still hears the XWayland programs.
           {SessionType::Wayland, Denied, ListenerKind::X11Record},
           {SessionType::Wayland, NoDevices, ListenerKind::X11Record},
           {SessionType::Wayland, NotChecked, ListenerKind::X11Record},
       }) {
    EXPECT_EQ(choose_listener(c.session, c.access), c.expected)
        << "session " << int(c.session) << " access " << int(c.access);
  }
  EXPECT_EQ(listener_name(ListenerKind::X11Record), "X11");
  EXPECT_EQ(listener_name(ListenerKind::InputDevices), "input devices");
}

}  // namespace
}  // namespace sonitap::capture
