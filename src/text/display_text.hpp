#pragma once

// Outside text (file and entry names, pack names and authors, device descriptions, messages
// that quote a config, command-line arguments) made safe to show, to send to the pages and
// to print: any bytes in, valid UTF-8 out. Every such text passes here once, where the host
// produces it for showing; the page only clips it to its box.

#include <cstddef>
#include <string>
#include <string_view>

namespace sonitap {

// Longest name shown in a message or on a card, in characters.
inline constexpr std::size_t kShownNameLength = 60;
// Longest message shown (a refusal that quotes outside text), in characters.
inline constexpr std::size_t kShownMessageLength = 200;

// `text` as valid UTF-8: each invalid byte becomes U+FFFD, control characters and the
// bidirectional embedding, override and isolate marks are removed, and text longer than
// `max_chars` characters is cut, ending with "…".
std::string display_text(std::string_view text, std::size_t max_chars = kShownNameLength);

// True when `text` is well-formed UTF-8 throughout.
bool is_utf8(std::string_view text);

}  // namespace sonitap
