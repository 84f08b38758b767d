#pragma once

// A listener for tests: listen() delivers a fixed list of events on the calling thread,
// then returns the configured error text (empty for a listener whose wait just ended).

#include <string>
#include <utility>
#include <vector>

#include "capture/listener.hpp"

namespace sonitap::capture {

class FakeListener final : public Listener {
 public:
  explicit FakeListener(std::vector<InputEvent> events = {}, std::string error = {})
      : events_(std::move(events)), error_(std::move(error)) {}

  std::string listen(Callback callback) override {
    for (const InputEvent& event : events_) callback(event);
    return error_;
  }

 private:
  std::vector<InputEvent> events_;
  std::string error_;
};

}  // namespace sonitap::capture
