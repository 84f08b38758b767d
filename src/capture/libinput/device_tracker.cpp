#include "capture/libinput/device_tracker.hpp"

namespace sonitap::capture::libinput {

using Kind = DeviceEvent::Kind;

void DeviceTracker::on_device_event(const DeviceEvent& event) {
  switch (event.kind) {
    case Kind::Added:
      add(event);
      return;
    case Kind::Removed:
      remove(event.device);
      return;
    default:
      break;
  }
  // A source reports a device before its input; should one not, its input still counts.
  Device& device = devices_[event.device];
  const auto axis = static_cast<std::size_t>(event.axis == ScrollAxis::Horizontal);
  switch (event.kind) {
    case Kind::Key:
      key(device, event);
      return;
    case Kind::Button:
      button(device, event);
      return;
    case Kind::Wheel:
      notches(device.wheel[axis], event);
      return;
    case Kind::Scroll:
      notches(device.scroll[axis], event);
      return;
    default:
      return;
  }
}

void DeviceTracker::add(const DeviceEvent& event) {
  const bool first_keyboard = event.keyboard && [this] {
    for (const auto& [id, device] : devices_)
      if (device.keyboard) return false;
    return true;
  }();
  // Later keyboards may not have been lit to match the others yet.
  if (first_keyboard && event.num_lock) num_lock_ = *event.num_lock;
  Device& device = devices_[event.device];
  device.keyboard = device.keyboard || event.keyboard;
}

void DeviceTracker::remove(DeviceId id) {
  const auto found = devices_.find(id);
  if (found == devices_.end()) return;
  // A device unplugged with keys or buttons down must not leave them held on the page.
  const Device& device = found->second;
  for (std::uint32_t code = 0; code < KEY_CNT; ++code) {
    if (device.held_keys[code]) callback_(key_event(code, false, num_lock_));
    if (device.held_buttons[code]) {
      if (const auto event = button_event(code, false)) callback_(*event);
    }
  }
  devices_.erase(found);
}

void DeviceTracker::key(Device& device, const DeviceEvent& event) {
  if (event.code >= KEY_CNT) return;
  // The state before this press decides its code, as it does for the X server.
  const InputEvent converted = key_event(event.code, event.pressed, num_lock_);
  if (event.code == KEY_NUMLOCK && event.pressed) num_lock_ = !num_lock_;
  device.held_keys[event.code] = event.pressed;
  callback_(converted);
}

void DeviceTracker::button(Device& device, const DeviceEvent& event) {
  const auto converted = button_event(event.code, event.pressed);
  if (!converted) return;
  device.held_buttons[event.code] = event.pressed;
  callback_(*converted);
}

void DeviceTracker::notches(NotchCounter& counter, const DeviceEvent& event) {
  const int count = counter.add(event.amount);
  const InputEvent notch = wheel_notch(event.axis, count);
  for (int i = count < 0 ? -count : count; i > 0; --i) callback_(notch);
}

}  // namespace sonitap::capture::libinput
