#pragma once

// Which Windows virtual-key code a US layout gives for the physical key behind an X key
// code: the table both Linux listeners (X11 RECORD and the input devices) translate keys
// with.

#include <cstdint>

namespace sonitap::keys {

// Delivered for keys that have no virtual-key code; the web key table has no entry for it.
inline constexpr std::uint16_t kNoVirtualKey = 0xFF;

// X key codes are Linux evdev codes + 8 on every current X server.
inline constexpr unsigned kEvdevOffset = 8;

// The virtual-key code of the key with X key code `keycode`. With Num Lock off the keypad
// digits and decimal point give the navigation codes (keypad 5 gives VK_CLEAR), as they
// do on Windows.
std::uint16_t virtual_key_for_keycode(unsigned keycode, bool num_lock);

}  // namespace sonitap::keys
