#pragma once

// Conversion of the Windows low-level keyboard and mouse hook notifications into
// InputEvents. Pure and free of <windows.h>, so it is built and tested on every platform;
// the hook listener only feeds it what the operating system hands to the hook procedures.

#include <cstdint>
#include <optional>

#include "capture/input_event.hpp"

namespace sonitap::capture::windows {

// The hook codes and notification identifiers, with the values of the Windows headers.
inline constexpr int kHcAction = 0;
inline constexpr std::uint32_t kWmKeyDown = 0x0100;
inline constexpr std::uint32_t kWmKeyUp = 0x0101;
inline constexpr std::uint32_t kWmSysKeyDown = 0x0104;
inline constexpr std::uint32_t kWmSysKeyUp = 0x0105;
inline constexpr std::uint32_t kWmMouseMove = 0x0200;
inline constexpr std::uint32_t kWmLButtonDown = 0x0201;
inline constexpr std::uint32_t kWmLButtonUp = 0x0202;
inline constexpr std::uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr std::uint32_t kWmRButtonDown = 0x0204;
inline constexpr std::uint32_t kWmRButtonUp = 0x0205;
inline constexpr std::uint32_t kWmRButtonDblClk = 0x0206;
inline constexpr std::uint32_t kWmMButtonDown = 0x0207;
inline constexpr std::uint32_t kWmMButtonUp = 0x0208;
inline constexpr std::uint32_t kWmMButtonDblClk = 0x0209;
inline constexpr std::uint32_t kWmMouseWheel = 0x020A;
inline constexpr std::uint32_t kWmXButtonDown = 0x020B;
inline constexpr std::uint32_t kWmXButtonUp = 0x020C;
inline constexpr std::uint32_t kWmXButtonDblClk = 0x020D;
inline constexpr std::uint32_t kWmMouseHWheel = 0x020E;
inline constexpr std::int32_t kWheelDelta = 120;

// The fields of KBDLLHOOKSTRUCT the conversion reads.
struct KeyboardHookData {
  std::uint32_t vkCode = 0;
  std::uint32_t scanCode = 0;
  std::uint32_t flags = 0;
};

// The fields of MSLLHOOKSTRUCT the conversion reads.
struct MouseHookData {
  std::int32_t ptX = 0;
  std::int32_t ptY = 0;
  std::uint32_t mouseData = 0;
};

// `code` is the hook code and `message` the notification (the hook's wParam). Answers
// nothing for notifications that are not converted: other hook codes, double clicks and
// any other message. Scan code and flags are not looked at, so injected input counts
// like typed input and the keypad Enter is the main Enter.
std::optional<InputEvent> convert_keyboard_notification(int code, std::uint32_t message,
                                                        const KeyboardHookData& data);
std::optional<InputEvent> convert_mouse_notification(int code, std::uint32_t message,
                                                     const MouseHookData& data);

}  // namespace sonitap::capture::windows
