// Devices coming and going, and failing, against a scripted device source.

#include "capture/libinput/input_devices_listener.hpp"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <memory>
#include <vector>

#include "fake_device_source.hpp"
#include "input_event_printer.hpp"

namespace sonitap::capture::libinput {
namespace {

using Kind = InputEvent::Kind;
using Button = InputEvent::Button;

InputEvent press(std::uint16_t virtual_key) {
  return {.kind = Kind::KeyPress, .virtual_key = virtual_key};
}
InputEvent release(std::uint16_t virtual_key) {
  return {.kind = Kind::KeyRelease, .virtual_key = virtual_key};
}
InputEvent click(Kind kind) { return {.kind = kind, .button = Button::Left}; }

std::vector<InputEvent> listen_to(std::vector<FakeDeviceSource::Batch> batches,
                                  std::string* error = nullptr) {
  std::vector<InputEvent> delivered;
  InputDevicesListener listener(
      std::make_unique<FakeDeviceSource>(DeviceAccess::Readable, std::move(batches)));
  const std::string result = listener.listen([&](const InputEvent& e) { delivered.push_back(e); });
  if (error) *error = result;
  return delivered;
}

constexpr DeviceId kLaptopKeyboard = 1;
constexpr DeviceId kUsbKeyboard = 2;
constexpr DeviceId kMouse = 3;

TEST(InputDevicesListener, DevicesPluggedInAndOutAreFollowed) {
  std::string error;
  const auto delivered = listen_to(
      {
          {added(kLaptopKeyboard, true), key(kLaptopKeyboard, KEY_A, true),
           key(kLaptopKeyboard, KEY_A, false)},
          // A keyboard and a mouse plugged in while the program runs.
          {added(kUsbKeyboard, true), added(kMouse, false), key(kUsbKeyboard, KEY_B, true),
           key(kUsbKeyboard, KEY_B, false), button(kMouse, BTN_LEFT, true),
           button(kMouse, BTN_LEFT, false)},
          // Both unplugged: the laptop keyboard goes on.
          {removed(kUsbKeyboard), removed(kMouse), key(kLaptopKeyboard, KEY_C, true)},
          // The keyboard comes back, under an id of its own or a reused one.
          {added(kUsbKeyboard, true), key(kUsbKeyboard, KEY_D, true)},
      },
      &error);
  EXPECT_EQ(delivered,
            (std::vector<InputEvent>{press('A'), release('A'), press('B'), release('B'),
                                     click(Kind::ButtonPress), click(Kind::ButtonRelease),
                                     press('C'), press('D')}));
  // Only running out of devices to read ends the listener.
  EXPECT_EQ(error, "the input devices can no longer be read");
}

TEST(InputDevicesListener, ADeviceGoneWithKeysDownReleasesThemOnce) {
  const auto delivered = listen_to({
      {added(kUsbKeyboard, true), added(kMouse, false), key(kUsbKeyboard, KEY_LEFTSHIFT, true),
       key(kUsbKeyboard, KEY_S, true), button(kMouse, BTN_LEFT, true)},
      {removed(kUsbKeyboard), removed(kMouse), removed(kMouse)},
  });
  EXPECT_EQ(delivered,
            (std::vector<InputEvent>{press(0xA0), press('S'), click(Kind::ButtonPress),
                                     release('S'), release(0xA0), click(Kind::ButtonRelease)}));
}

TEST(InputDevicesListener, AFailingDeviceDoesNotStopTheOthers) {
  // The USB keyboard fails in the middle of typing: its source drops it, reports what it
  // still had, and even sends a stray event after it; the laptop keyboard and the mouse
  // keep being heard throughout.
  DeviceEvent garbage = key(kUsbKeyboard, 0xFFFFFFFF, true);
  const auto delivered = listen_to({
      {added(kLaptopKeyboard, true), added(kUsbKeyboard, true), added(kMouse, false)},
      {key(kUsbKeyboard, KEY_X, true), key(kLaptopKeyboard, KEY_Y, true)},
      {removed(kUsbKeyboard), garbage, key(kLaptopKeyboard, KEY_Y, false),
       button(kMouse, BTN_LEFT, true)},
      {},  // a read that brought nothing
      {key(kLaptopKeyboard, KEY_Z, true)},
  });
  EXPECT_EQ(delivered, (std::vector<InputEvent>{press('X'), press('Y'), release('X'), release('Y'),
                                                click(Kind::ButtonPress), press('Z')}));
}

}  // namespace
}  // namespace sonitap::capture::libinput
