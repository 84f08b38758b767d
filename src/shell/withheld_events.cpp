#include "shell/withheld_events.hpp"

namespace sonitap::shell {

bool withholds(const std::vector<WithheldEvent>& rules, std::string_view event,
               std::string_view payload, bool shown) {
  for (const auto& rule : rules) {
    if (rule.event != event || !payload.starts_with(rule.payload_prefix)) continue;
    if (!rule.only_while_hidden || !shown) return true;
  }
  return false;
}

}  // namespace sonitap::shell
