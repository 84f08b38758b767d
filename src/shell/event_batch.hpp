#pragma once

// The events bound for one page since its last delivery, as one script: the page's
// dispatcher hands them to its listeners in order. The host delivers each page one such
// script per frame tick instead of one per event, so a burst of input costs the web view
// one script call and its messages, not one per event.

#include <cstddef>
#include <string>
#include <string_view>

namespace sonitap::shell {

// How often at most a page is handed its events: the page draws at most this often too.
inline constexpr int kEventTickMs = 33;

class EventBatch {
 public:
  // `payload` is a JSON value (empty for none); `event` is escaped.
  void add(std::string_view event, std::string_view payload);
  bool empty() const { return count_ == 0; }
  std::size_t size() const { return count_; }
  // The script delivering every event added since the last take, oldest first; empty after.
  std::string take();

 private:
  std::string events_;  // ["name",payload],["name",payload]
  std::size_t count_ = 0;
};

}  // namespace sonitap::shell
