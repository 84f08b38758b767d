#include "capture/libinput/libinput_device_source.hpp"

#include <fcntl.h>
#include <libinput.h>
#include <libudev.h>
#include <linux/input.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdarg>
#include <cstdint>

namespace sonitap::capture::libinput {

namespace {

// libinput writes its messages to stderr by default; the host writes no log.
void silent_log(struct libinput*, enum libinput_log_priority, const char*, va_list) {}

constexpr std::size_t kBitsPerLong = 8 * sizeof(unsigned long);

bool bit_set(const unsigned long* bits, unsigned bit) {
  return (bits[bit / kBitsPerLong] >> (bit % kBitsPerLong)) & 1UL;
}

// The Num Lock light of the device behind `fd`, when it has one.
std::optional<bool> read_num_lock_light(int fd) {
  unsigned long supported[(LED_CNT + kBitsPerLong - 1) / kBitsPerLong] = {};
  unsigned long lit[(LED_CNT + kBitsPerLong - 1) / kBitsPerLong] = {};
  if (ioctl(fd, EVIOCGBIT(EV_LED, sizeof supported), supported) < 0) return std::nullopt;
  if (!bit_set(supported, LED_NUML)) return std::nullopt;
  if (ioctl(fd, EVIOCGLED(sizeof lit), lit) < 0) return std::nullopt;
  return bit_set(lit, LED_NUML);
}

DeviceId id_of(struct libinput_device* device) { return reinterpret_cast<DeviceId>(device); }

}  // namespace

LibinputDeviceSource::LibinputDeviceSource(std::string seat)
    : seat_(std::move(seat)), wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

LibinputDeviceSource::~LibinputDeviceSource() {
  if (context_ != nullptr) libinput_unref(context_);
  if (udev_ != nullptr) udev_unref(udev_);
  if (wake_fd_ >= 0) close(wake_fd_);
}

int LibinputDeviceSource::open_restricted(const char* path, int flags, void* self) {
  auto* source = static_cast<LibinputDeviceSource*>(self);
  const int fd = ::open(path, flags | O_CLOEXEC);
  if (fd < 0) {
    const int error = errno;
    if (error == EACCES || error == EPERM) ++source->denied_;
    return -error;
  }
  ++source->opened_;
  if (const auto light = read_num_lock_light(fd)) source->lights_.emplace_back(path, *light);
  return fd;
}

void LibinputDeviceSource::close_restricted(int fd, void*) { close(fd); }

DeviceAccess LibinputDeviceSource::open() {
  static const struct libinput_interface kInterface = {&open_restricted, &close_restricted};
  if (wake_fd_ < 0 || context_ != nullptr) return DeviceAccess::NoDevices;
  udev_ = udev_new();
  if (udev_ == nullptr) return DeviceAccess::NoDevices;
  context_ = libinput_udev_create_context(&kInterface, this, udev_);
  if (context_ == nullptr) return DeviceAccess::NoDevices;
  libinput_log_set_handler(context_, &silent_log);
  // Opens every device of the seat now, through open_restricted, and watches for more.
  if (libinput_udev_assign_seat(context_, seat_.c_str()) != 0) return DeviceAccess::NoDevices;
  if (opened_ > 0) return DeviceAccess::Readable;
  return denied_ > 0 ? DeviceAccess::Denied : DeviceAccess::NoDevices;
}

void LibinputDeviceSource::stop() {
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!write(wake_fd_, &one, sizeof one);
}

std::optional<bool> LibinputDeviceSource::take_num_lock_light(struct libinput_device* device) {
  struct udev_device* node = libinput_device_get_udev_device(device);
  if (node == nullptr) return std::nullopt;
  std::optional<bool> light;
  if (const char* path = udev_device_get_devnode(node)) {
    for (auto it = lights_.begin(); it != lights_.end(); ++it) {
      if (it->first == path) {
        light = it->second;
        lights_.erase(it);
        break;
      }
    }
  }
  udev_device_unref(node);
  return light;
}

void LibinputDeviceSource::deliver(DeviceEventSink& sink) {
  while (struct libinput_event* raw = libinput_get_event(context_)) {
    struct libinput_device* device = libinput_event_get_device(raw);
    DeviceEvent event;
    event.device = id_of(device);
    bool report = true;
    switch (libinput_event_get_type(raw)) {
      case LIBINPUT_EVENT_DEVICE_ADDED:
        event.kind = DeviceEvent::Kind::Added;
        event.keyboard = libinput_device_has_capability(device, LIBINPUT_DEVICE_CAP_KEYBOARD);
        event.num_lock = take_num_lock_light(device);
        break;
      case LIBINPUT_EVENT_DEVICE_REMOVED:
        event.kind = DeviceEvent::Kind::Removed;
        break;
      case LIBINPUT_EVENT_KEYBOARD_KEY: {
        auto* key = libinput_event_get_keyboard_event(raw);
        event.kind = DeviceEvent::Kind::Key;
        event.code = libinput_event_keyboard_get_key(key);
        event.pressed = libinput_event_keyboard_get_key_state(key) == LIBINPUT_KEY_STATE_PRESSED;
        break;
      }
      case LIBINPUT_EVENT_POINTER_BUTTON: {
        auto* pointer = libinput_event_get_pointer_event(raw);
        event.kind = DeviceEvent::Kind::Button;
        event.code = libinput_event_pointer_get_button(pointer);
        event.pressed =
            libinput_event_pointer_get_button_state(pointer) == LIBINPUT_BUTTON_STATE_PRESSED;
        break;
      }
      case LIBINPUT_EVENT_POINTER_SCROLL_WHEEL:
      case LIBINPUT_EVENT_POINTER_SCROLL_FINGER:
      case LIBINPUT_EVENT_POINTER_SCROLL_CONTINUOUS: {
        // One libinput event may move both axes; each becomes an event of its own.
        auto* pointer = libinput_event_get_pointer_event(raw);
        const bool wheel = libinput_event_get_type(raw) == LIBINPUT_EVENT_POINTER_SCROLL_WHEEL;
        event.kind = wheel ? DeviceEvent::Kind::Wheel : DeviceEvent::Kind::Scroll;
        for (const auto axis :
             {LIBINPUT_POINTER_AXIS_SCROLL_VERTICAL, LIBINPUT_POINTER_AXIS_SCROLL_HORIZONTAL}) {
          if (!libinput_event_pointer_has_axis(pointer, axis)) continue;
          event.axis = axis == LIBINPUT_POINTER_AXIS_SCROLL_VERTICAL ? ScrollAxis::Vertical
                                                                     : ScrollAxis::Horizontal;
          event.amount = wheel ? libinput_event_pointer_get_scroll_value_v120(pointer, axis)
                               : libinput_event_pointer_get_scroll_value(pointer, axis);
          sink.on_device_event(event);
        }
        report = false;
        break;
      }
      default:
        // Relative motion has no position; touch, tablets and gestures make no sound.
        report = false;
        break;
    }
    if (report) sink.on_device_event(event);
    libinput_event_destroy(raw);
  }
}

bool LibinputDeviceSource::read(DeviceEventSink& sink) {
  if (context_ == nullptr) return false;
  const int dispatched = libinput_dispatch(context_);
  if (dispatched < 0 && dispatched != -EINTR && dispatched != -EAGAIN) return false;
  deliver(sink);
  pollfd fds[2] = {{libinput_get_fd(context_), POLLIN, 0}, {wake_fd_, POLLIN, 0}};
  if (poll(fds, 2, -1) < 0) return errno == EINTR;
  return fds[1].revents == 0;
}

}  // namespace sonitap::capture::libinput
