#pragma once

// A pack folder's name as the pages hold it. Folders copied in by hand may have any bytes
// in their names, but the pages only carry UTF-8: such a name travels with each byte that
// is not part of valid UTF-8, and each "%", written as "%XX". Every other name travels as
// it is, so stored choices of ordinary packs keep their ids.

#include <optional>
#include <string>
#include <string_view>

namespace sonitap::packs {

std::string wire_folder_name(std::string_view folder);

// The folder a name from the pages stands for; nothing when it is not one wire_folder_name()
// gives.
std::optional<std::string> folder_from_wire(std::string_view wire);

}  // namespace sonitap::packs
