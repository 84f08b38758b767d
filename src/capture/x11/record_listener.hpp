#pragma once

#include <memory>

#include "capture/listener.hpp"

namespace sonitap::capture::x11 {

// Listens to the whole X display with the RECORD extension on connections of its own.
// Recording only copies the input stream: every event still reaches the focused client.
std::unique_ptr<Listener> make_record_listener();

}  // namespace sonitap::capture::x11
