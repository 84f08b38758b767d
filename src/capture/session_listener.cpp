#include "capture/session_listener.hpp"

#include <atomic>
#include <system_error>
#include <thread>
#include <utility>

#include "capture/libinput/input_devices_listener.hpp"

namespace sonitap::capture {

namespace {
constexpr auto kRelaxed = std::memory_order_relaxed;
}  // namespace

SessionListener::SessionListener(SharedAppState state, Parts parts)
    : state_(std::move(state)), parts_(std::move(parts)) {}

std::string SessionListener::listen(Callback callback) {
  if (!state_ || !parts_.make_x_listener) return "the session listener is incomplete";
  const bool wayland = parts_.session == SessionType::Wayland;
  state_->waylandSession.store(wayland, kRelaxed);

  // On X11 the devices are never touched: X RECORD hears everything there.
  DeviceAccess access = DeviceAccess::NotChecked;
  std::unique_ptr<libinput::DeviceSource> devices;
  if (wayland && parts_.make_device_source) {
    devices = parts_.make_device_source();
    access = devices ? devices->open() : DeviceAccess::NoDevices;
  }
  state_->inputDevicesDenied.store(access == DeviceAccess::Denied, kRelaxed);

  std::unique_ptr<Listener> x_listener = parts_.make_x_listener();
  if (choose_listener(parts_.session, access) == ListenerKind::X11Record) {
    devices.reset();
    return x_listener ? x_listener->listen(std::move(callback)) : "no X listener";
  }
  return listen_to_devices(std::move(devices), std::move(x_listener), callback);
}

std::string SessionListener::listen_to_devices(std::unique_ptr<libinput::DeviceSource> devices,
                                               std::unique_ptr<Listener> x_listener,
                                               const Callback& callback) {
  state_->inputDevicesListener.store(true, kRelaxed);
  std::atomic<bool> devices_heard{true};
  std::thread pointer;
  if (x_listener) {
    try {
      pointer = std::thread([&] {
        (void)x_listener->listen([&](const InputEvent& event) {
          // While the devices are heard, X adds only what they cannot tell: where the
          // pointer is over XWayland's windows. Everything else would come twice.
          if (event.kind == InputEvent::Kind::MouseMove || !devices_heard.load(kRelaxed))
            callback(event);
        });
      });
    } catch (const std::system_error&) {
      // Without the pointer's thread the devices are still heard.
    }
  }

  libinput::InputDevicesListener devices_listener(std::move(devices));
  std::string error = devices_listener.listen(callback);

  devices_heard.store(false, kRelaxed);
  state_->inputDevicesListener.store(false, kRelaxed);
  if (pointer.joinable()) pointer.join();
  return error;
}

}  // namespace sonitap::capture
