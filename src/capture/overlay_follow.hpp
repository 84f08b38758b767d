#pragma once

// The floating keyboard follows the pointer: the listener thread keeps the latest pointer
// position and hands one move at a time to the main thread, which moves the overlay window.

#include "app_state.hpp"
#include "shell/app.hpp"

namespace sonitap::capture {

// Listener thread, for every pointer move: keeps the position and, while the floating
// keyboard is shown and no move is queued yet, queues one for the main thread. Moves that
// arrive before it runs only replace the position. Takes no lock and never waits; the one
// allocation is the queued task, at most one per main-loop turn.
void follow_pointer(shell::App& app, AppState& state, double x, double y);

// Main thread: moves the overlay window beside the latest pointer position (to the corner of
// the pointer's monitor before the first move).
void place_overlay(shell::App& app, AppState& state);

}  // namespace sonitap::capture
