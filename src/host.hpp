#pragma once

// Start-up and window lifecycle of the host: the setup step, bringing the main window
// forward, preparing the overlay and the close routine of the main window.

#include <functional>
#include <string_view>

#include "app_state.hpp"
#include "command_line.hpp"
#include "shell/app.hpp"
#include "bridge/event_names.hpp"

namespace sonitap {

// Starts the capture service for the setup step; may throw (the shell then stops).
using CaptureStarter = std::function<void(shell::App&, SharedAppState)>;

// The setup step, run once by the shell after it created the windows: capture service,
// overlay preparation, the main window's close handler, then the main window to the front
// (unless the program starts hidden).
void setup(shell::App& app, SharedAppState state, const CaptureStarter& start_capture, bool show_main = true);

// Show, restore and focus "main", ignoring each step's failure; nothing if it is missing.
void focus_main_window(shell::App& app);

// Called on the running instance when the program is started again: a plain start brings
// the main window forward; a start with --hidden or a mute request does not (the request
// goes to `on_mute_request`).
void on_second_instance(shell::App& app, std::string_view message = "activate",
                        const std::function<void(MuteRequest)>& on_mute_request = {});

// Quit from outside the page (the status-area icon): the overlay goes, the program ends.
void quit(shell::App& app);

// Hidden, click-through, unfocusable, off the taskbar, no shadow, no title.
void prepare_overlay_window(shell::Window& overlay);

// The close routine: hide `window` when the user keeps the floating keyboard and the
// overlay is on screen; otherwise hide the overlay and end the program with code 0.
void close_main_window(shell::App& app, shell::Window& window, const AppState& state);


// The overlay's close-request handler: the floating keyboard is switched off.
void on_overlay_close_requested(shell::App& app, AppState& state);

// The main window's close-request handler (the shell has already vetoed the close).
void on_main_close_requested(shell::App& app, const AppState& state);

}  // namespace sonitap
