#include "packs/folder_wire_name.hpp"

#include <cstdio>

#include "text/display_text.hpp"

namespace sonitap::packs {
namespace {

std::string escaped(unsigned char byte) {
  char text[4];
  std::snprintf(text, sizeof text, "%%%02X", byte);
  return text;
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;  // lower case is never written, so never read
}

}  // namespace

std::string wire_folder_name(std::string_view folder) {
  if (is_utf8(folder) && folder.find('%') == std::string_view::npos) return std::string(folder);
  std::string out;
  for (std::size_t i = 0; i < folder.size();) {
    // The longest run of valid UTF-8 from here is kept; a byte that starts none is escaped.
    std::size_t length = 1;
    while (length <= 4 && i + length <= folder.size() && !is_utf8(folder.substr(i, length))) ++length;
    if (length > 4 || i + length > folder.size() || folder[i] == '%') {
      out += escaped(static_cast<unsigned char>(folder[i]));
      ++i;
    } else {
      out += folder.substr(i, length);
      i += length;
    }
  }
  return out;
}

std::optional<std::string> folder_from_wire(std::string_view wire) {
  if (wire.find('%') == std::string_view::npos) return std::string(wire);
  std::string folder;
  for (std::size_t i = 0; i < wire.size(); ++i) {
    if (wire[i] != '%') {
      folder += wire[i];
      continue;
    }
    if (i + 2 >= wire.size()) return std::nullopt;
    const int high = hex_digit(wire[i + 1]), low = hex_digit(wire[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    folder += static_cast<char>(high * 16 + low);
    i += 2;
  }
  if (wire_folder_name(folder) != wire) return std::nullopt;  // one wire name per folder
  return folder;
}

}  // namespace sonitap::packs
