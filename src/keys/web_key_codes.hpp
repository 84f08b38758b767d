#pragma once

// Translation of Windows virtual-key codes into the web key code strings ("KeyA",
// "Digit1", "ShiftLeft", ...) that the pages key every table by. A key without an entry
// never reaches the pages.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

namespace sonitap::keys {

inline constexpr std::size_t kKeyCodeTableSize = 99;

// Virtual-key code → web key code, in ascending code order.
extern const std::array<std::pair<std::uint16_t, std::string_view>, kKeyCodeTableSize>
    KEY_CODE_TABLE;

// The web key code of `virtual_key`, or nothing when the table has no entry for it.
// Constant time, no allocation: it runs for every key on the listener thread.
std::optional<std::string_view> web_key_code(std::uint16_t virtual_key);

}  // namespace sonitap::keys
