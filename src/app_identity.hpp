#pragma once

// Who the program is to the desktop: its application identifier (also the icon's and the
// desktop entry's name) and the name it shows (its one-line summary is project.hpp's).

#include <string_view>

namespace sonitap {

inline constexpr std::string_view kIdentifier = "app.sonitap.Sonitap";
inline constexpr std::string_view kProductName = "Sonitap";

}  // namespace sonitap
