#pragma once

#include "capture/input_event.hpp"

namespace sonitap::capture {

// Whoever sounds input the moment the listener sees it, before the pages hear of it.
class InputSounder {
 public:
  virtual ~InputSounder() = default;
  // Listener thread, for every event that passed the capture gate. True when the sound of
  // the event is taken care of (played, or rightly silent), so the pages must not play it.
  // A `silent` event (muted, or the mute shortcut's own press) is only taken into account
  // (held keys, the wheel throttle), never played. Takes no lock, never waits, does not
  // allocate.
  virtual bool sound(const InputEvent& event, bool silent) noexcept = 0;
};

}  // namespace sonitap::capture
