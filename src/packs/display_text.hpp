#pragma once

// Outside text (file and entry names, pack names, paths) made safe to show and to send to
// the pages: any bytes in, valid UTF-8 out.

#include <cstddef>
#include <string>
#include <string_view>

namespace sonitap::packs {

// Longest name shown in a message or on a card, in characters.
inline constexpr std::size_t kShownNameLength = 60;

// `text` as valid UTF-8: each invalid byte becomes U+FFFD, control characters and the
// bidirectional embedding, override and isolate marks are removed, and text longer than
// `max_chars` characters is cut, ending with "…".
std::string display_text(std::string_view text, std::size_t max_chars = kShownNameLength);

}  // namespace sonitap::packs
