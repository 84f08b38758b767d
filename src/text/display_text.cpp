#include "text/display_text.hpp"

#include <optional>

namespace sonitap {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD
constexpr std::string_view kEllipsis = "\xE2\x80\xA6";     // U+2026

// The code point starting at `text[i]` and its length in bytes; nothing when the bytes
// there are not well-formed UTF-8 (overlong forms and surrogates included).
std::optional<std::pair<char32_t, std::size_t>> next_code_point(std::string_view text,
                                                                std::size_t i) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[i + k]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return std::pair{char32_t(lead), std::size_t(1)};
  std::size_t length = 0;
  char32_t min = 0, code = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2, min = 0x80, code = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3, min = 0x800, code = lead & 0x0F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4, min = 0x10000, code = lead & 0x07;
  } else {
    return std::nullopt;
  }
  if (i + length > text.size()) return std::nullopt;
  for (std::size_t k = 1; k < length; ++k) {
    if ((byte(k) & 0xC0) != 0x80) return std::nullopt;
    code = (code << 6) | (byte(k) & 0x3F);
  }
  if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return std::nullopt;
  return std::pair{code, length};
}

// Characters that change how the text around them reads or lays out, rather than being read.
bool hidden(char32_t c) {
  return c < 0x20 || (c >= 0x7F && c <= 0x9F) ||       // C0 and C1 controls, DEL
         c == 0x061C || c == 0x200E || c == 0x200F ||  // direction marks
         (c >= 0x202A && c <= 0x202E) ||               // embeddings and overrides
         (c >= 0x2066 && c <= 0x2069);                 // isolates
}

}  // namespace

std::string display_text(std::string_view text, std::size_t max_chars) {
  std::string out;
  std::size_t shown = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto point = next_code_point(text, i);
    const std::size_t length = point ? point->second : 1;
    if (!point || !hidden(point->first)) {
      if (shown == max_chars) {
        out += kEllipsis;
        break;
      }
      out += point ? text.substr(i, length) : kReplacement;
      ++shown;
    }
    i += length;
  }
  return out;
}

bool is_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto point = next_code_point(text, i);
    if (!point) return false;
    i += point->second;
  }
  return true;
}

}  // namespace sonitap
