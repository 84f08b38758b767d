#include "shell/event_batch.hpp"

namespace sonitap::shell {
namespace {

// A JSON string literal for `text` (event names come from pages, so they are escaped).
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

constexpr std::string_view kOpening = "window.__SONITAP_DISPATCH_BATCH__&&window.__SONITAP_DISPATCH_BATCH__([";

}  // namespace

void EventBatch::add(std::string_view event, std::string_view payload) {
  if (count_ > 0) events_ += ',';
  events_ += '[';
  append_json_string(events_, event);
  events_ += ',';
  events_ += payload.empty() ? std::string_view("null") : payload;
  events_ += ']';
  ++count_;
}

std::string EventBatch::take() {
  std::string script;
  script.reserve(kOpening.size() + events_.size() + 2);
  script += kOpening;
  script += events_;
  script += "])";
  events_.clear();
  count_ = 0;
  return script;
}

}  // namespace sonitap::shell
