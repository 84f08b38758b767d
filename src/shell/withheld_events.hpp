#pragma once

// Host events a window's page is not sent: every script run in a page costs its web
// process a wake-up, so a page is sent only the events it draws.

#include <string>
#include <string_view>
#include <vector>

namespace sonitap::shell {

struct WithheldEvent {
  std::string event;
  // Only payloads starting with this text (the payload writers put "type" first); empty:
  // every payload of the event.
  std::string payload_prefix;
  // Withheld only while the window is hidden; otherwise always.
  bool only_while_hidden = false;
};

// Whether a window with these rules, shown or not, is not sent `event` with `payload`.
bool withholds(const std::vector<WithheldEvent>& rules, std::string_view event,
               std::string_view payload, bool shown);

}  // namespace sonitap::shell
