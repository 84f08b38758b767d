#pragma once

// The system-wide input capture: the listener thread, the capture gate and counters, and
// the capture-related effects the command table relies on.

#include <memory>
#include <string>

#include "app_state.hpp"
#include "capture/input_sounder.hpp"
#include "capture/listener.hpp"
#include "capture/mute_shortcut.hpp"
#include "shell/app.hpp"

namespace sonitap::capture {

// Starts the detached listener thread running `listener` with the capture callback, then
// (without waiting for the thread) emits "global-capture-state" {"running":true} if the
// window "main" exists. Called once from the setup step on the main thread. Throws
// std::system_error when the thread cannot be created.
// `sounder`, when given, hears every event that passes the gate before the pages do;
// `shortcut`, when given, sees every key event, gate or not. Both must outlive the listener
// thread.
void start_capture_service(shell::App& app, SharedAppState state, std::unique_ptr<Listener> listener,
                           InputSounder* sounder = nullptr, MuteShortcutWatcher* shortcut = nullptr);

// "get_hook_state": {"hookRunning":…,"nativeReady":…,"eventsReceivedFromHook":…,
// "eventsSentToRenderer":…,"listener":"X11"|"input devices","waylandSession":…,
// "inputDevicesDenied":…} in this key order, read field by field.
std::string hook_state_json(const AppState& state);

// The capture callback: runs on the listener thread for every event the listener
// delivers, one at a time. Marks the host ready, lets `shortcut` look for the mute
// shortcut, applies the capture gate, counts the event, lets `sounder` sound it (silently
// while muted and for the shortcut's own press), and emits its message (marked "played"
// when the sounder took care of it or it must stay silent). Takes no lock and never waits.
void handle_input_event(shell::App& app, AppState& state, const InputEvent& event,
                        InputSounder* sounder = nullptr, MuteShortcutWatcher* shortcut = nullptr);

}  // namespace sonitap::capture
