#pragma once

// The commands pages may send to the host: window buttons of the frameless main window, the
// switches the settings push, and the hook diagnostics.

#include <string_view>

#include "app_state.hpp"
#include "shell/app.hpp"
#include "shell/shell.hpp"

namespace sonitap {

// Runs `command` for a page of `caller` with the JSON arguments object `args_json`. Unknown
// names, unusable arguments and a missing state are answered with an error text before
// anything changes. `state` may be null (state not registered).
shell::Reply run_command(shell::App& app, shell::Window& caller, AppState* state,
                         std::string_view command, std::string_view args_json);

}  // namespace sonitap
