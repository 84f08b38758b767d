#include "capture/x11/recorded_event.hpp"

#include <cstring>

#include "keys/linux_key_codes.hpp"

namespace sonitap::capture::x11 {

namespace {

// Field offsets of a core key, button or motion event (xKeyButtonPointer).
constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kDetailOffset = 1;
constexpr std::size_t kRootXOffset = 20;
constexpr std::size_t kRootYOffset = 22;
constexpr std::size_t kStateOffset = 28;
// The top bit of the type marks events sent with SendEvent; they are input all the same.
constexpr unsigned kSendEventBit = 0x80;

template <typename T>
T read_field(const unsigned char* data, std::size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

}  // namespace

std::optional<InputEvent> decode_recorded_event(const unsigned char* data, std::size_t size,
                                                unsigned num_lock_mask) {
  if (data == nullptr || size < kCoreEventSize) return std::nullopt;
  const unsigned type = data[kTypeOffset] & ~kSendEventBit;
  const unsigned detail = data[kDetailOffset];
  using Kind = InputEvent::Kind;
  using Button = InputEvent::Button;

  InputEvent event;
  switch (type) {
    case kCoreKeyPress:
    case kCoreKeyRelease: {
      const auto state = read_field<std::uint16_t>(data, kStateOffset);
      event.kind = type == kCoreKeyPress ? Kind::KeyPress : Kind::KeyRelease;
      event.virtual_key = keys::virtual_key_for_keycode(detail, (state & num_lock_mask) != 0);
      return event;
    }
    case kCoreButtonPress:
    case kCoreButtonRelease: {
      const bool press = type == kCoreButtonPress;
      // Buttons 4-7 are wheel steps: one notch per press, the release carries nothing.
      if (detail >= 4 && detail <= 7) {
        if (!press) return std::nullopt;
        event.kind = Kind::Wheel;
        if (detail == 4) event.delta_y = 1;
        if (detail == 5) event.delta_y = -1;
        if (detail == 6) event.delta_x = -1;
        if (detail == 7) event.delta_x = 1;
        return event;
      }
      event.kind = press ? Kind::ButtonPress : Kind::ButtonRelease;
      switch (detail) {
        case 1: event.button = Button::Left; break;
        case 2: event.button = Button::Middle; break;
        case 3: event.button = Button::Right; break;
        default:
          // 8 and 9 are the back and forward side buttons (X buttons 1 and 2); any
          // further button continues the numbering.
          event.button = Button::Other;
          event.other_button = static_cast<std::uint8_t>(detail > 7 ? detail - 7 : 0);
          break;
      }
      return event;
    }
    case kCoreMotionNotify:
      event.kind = Kind::MouseMove;
      event.x = read_field<std::int16_t>(data, kRootXOffset);
      event.y = read_field<std::int16_t>(data, kRootYOffset);
      return event;
    default:
      return std::nullopt;
  }
}

}  // namespace sonitap::capture::x11
