#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "capture/libinput/device_source.hpp"

struct libinput;
struct libinput_device;
struct udev;

namespace sonitap::capture::libinput {

// The seat's input devices through libinput, found and followed through udev: devices
// plugged in or out while the program runs are added or removed by libinput's udev
// monitor. A device libinput cannot open or read is skipped or removed by libinput alone.
// Kept thin: it only translates libinput's events into DeviceEvents.
class LibinputDeviceSource final : public DeviceSource {
 public:
  // `seat`: the udev seat to read (the session's XDG_SEAT, normally "seat0").
  explicit LibinputDeviceSource(std::string seat);
  ~LibinputDeviceSource() override;
  LibinputDeviceSource(const LibinputDeviceSource&) = delete;
  LibinputDeviceSource& operator=(const LibinputDeviceSource&) = delete;

  DeviceAccess open() override;
  bool read(DeviceEventSink& sink) override;

  // Makes a waiting (or the next) read() return false. Any thread.
  void stop();

 private:
  static int open_restricted(const char* path, int flags, void* self);
  static void close_restricted(int fd, void* self);
  void deliver(DeviceEventSink& sink);
  std::optional<bool> take_num_lock_light(struct libinput_device* device);

  std::string seat_;
  struct udev* udev_ = nullptr;
  struct libinput* context_ = nullptr;
  int wake_fd_ = -1;
  int opened_ = 0;
  int denied_ = 0;
  // The Num Lock light of each keyboard node as it was when opened, until the device is
  // reported (libinput opens the node before it announces the device).
  std::vector<std::pair<std::string, bool>> lights_;
};

}  // namespace sonitap::capture::libinput
