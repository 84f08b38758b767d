#pragma once

// A device source for tests: each read() hands over the next batch of scripted device
// events; once the batches run out it reports that it cannot go on.

#include <cstddef>
#include <utility>
#include <vector>

#include "capture/libinput/device_source.hpp"

namespace sonitap::capture::libinput {

class FakeDeviceSource final : public DeviceSource {
 public:
  using Batch = std::vector<DeviceEvent>;

  explicit FakeDeviceSource(DeviceAccess access = DeviceAccess::Readable,
                            std::vector<Batch> batches = {})
      : access_(access), batches_(std::move(batches)) {}

  DeviceAccess open() override {
    ++opened;
    return access_;
  }

  bool read(DeviceEventSink& sink) override {
    if (next_ >= batches_.size()) return false;
    for (const DeviceEvent& event : batches_[next_++]) sink.on_device_event(event);
    return true;
  }

  int opened = 0;

 private:
  DeviceAccess access_;
  std::vector<Batch> batches_;
  std::size_t next_ = 0;
};

// Scripted events, named as a reader of the tests thinks of them.
inline DeviceEvent device_event(DeviceEvent::Kind kind, DeviceId id) {
  DeviceEvent event;
  event.kind = kind;
  event.device = id;
  return event;
}
inline DeviceEvent added(DeviceId id, bool keyboard, std::optional<bool> num_lock = {}) {
  DeviceEvent event = device_event(DeviceEvent::Kind::Added, id);
  event.keyboard = keyboard;
  event.num_lock = num_lock;
  return event;
}
inline DeviceEvent removed(DeviceId id) { return device_event(DeviceEvent::Kind::Removed, id); }
inline DeviceEvent key(DeviceId id, std::uint32_t code, bool pressed) {
  DeviceEvent event = device_event(DeviceEvent::Kind::Key, id);
  event.code = code;
  event.pressed = pressed;
  return event;
}
inline DeviceEvent button(DeviceId id, std::uint32_t code, bool pressed) {
  DeviceEvent event = key(id, code, pressed);
  event.kind = DeviceEvent::Kind::Button;
  return event;
}
inline DeviceEvent wheel(DeviceId id, ScrollAxis axis, double v120) {
  DeviceEvent event = device_event(DeviceEvent::Kind::Wheel, id);
  event.axis = axis;
  event.amount = v120;
  return event;
}
inline DeviceEvent scroll(DeviceId id, ScrollAxis axis, double distance) {
  DeviceEvent event = wheel(id, axis, distance);
  event.kind = DeviceEvent::Kind::Scroll;
  return event;
}

}  // namespace sonitap::capture::libinput
