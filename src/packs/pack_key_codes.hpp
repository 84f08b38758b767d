#pragma once

// The key codes sound packs use: PC keyboard scan codes (set 1). Keys the keyboard sends
// with the E0 prefix are written 0x0E00 + code, the arrows 0xE000 + code, and many packs
// repeat the navigation block as 0xEE00 + code. Each code is mapped to the Windows
// virtual-key code, and through the listener's table to the web key code the rest of the
// program uses for that key; keys the listener never reports are left out.

#include <cstdint>
#include <optional>
#include <vector>
#include <string_view>

namespace sonitap::packs {

struct PackKey {
  std::uint32_t pack_code;
  std::uint16_t virtual_key;
  std::string_view web_code;  // "KeyA", "NumpadEnter", ...
};

// Every code a pack may use, in ascending code order.
std::vector<PackKey> pack_key_table();

// The key a pack code stands for, or nothing for a code the table does not know.
std::optional<PackKey> pack_key(std::uint32_t pack_code);

}  // namespace sonitap::packs
