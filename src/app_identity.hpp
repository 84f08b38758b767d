#pragma once

// Who the program is to the desktop: its application identifier (also the icon's and the
// desktop entry's name), the name it shows and its one-line description.

#include <string_view>

namespace sonitap {

inline constexpr std::string_view kIdentifier = "app.sonitap.Sonitap";
inline constexpr std::string_view kProductName = "Sonitap";
inline constexpr std::string_view kDescription =
    "Lightning-fast mechanical keyboard sound simulator with cyberpunk aesthetics";

}  // namespace sonitap
