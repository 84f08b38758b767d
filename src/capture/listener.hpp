#pragma once

// The system-wide input listener contract. A listener delivers one InputEvent at a time,
// synchronously, on the thread that called listen(); it never blocks or alters input.

#include <functional>
#include <memory>
#include <string>

#include "app_state.hpp"
#include "capture/input_event.hpp"

namespace sonitap::capture {

class Listener {
 public:
  using Callback = std::function<void(const InputEvent&)>;
  virtual ~Listener() = default;

  // Installs the system-wide listening and keeps the calling thread delivering events to
  // `callback`. Returns only on failure (the error text), or when its wait ends.
  virtual std::string listen(Callback callback) = 0;
};

// The listener of the platform this binary is built for (on Linux the session's choice of
// X RECORD or the input devices). Which listener hears the desktop is recorded in `state`.
std::unique_ptr<Listener> make_platform_listener(SharedAppState state);

}  // namespace sonitap::capture
