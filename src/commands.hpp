#pragma once

// The commands pages may send to the host: window buttons of the frameless main window, the
// switches the settings push, the hook diagnostics and the user's sound packs.

#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "packs/pack_library.hpp"
#include "shell/app.hpp"
#include "shell/shell.hpp"

namespace sonitap {

class DesktopControls;
class PackRecorder;

// The host parts some commands act on; any may be missing (not registered).
struct CommandServices {
  CommandServices(PackLibrary* packs = nullptr, DesktopControls* controls = nullptr, PackRecorder* recorder = nullptr)
      : packs(packs), controls(controls), recorder(recorder) {}
  PackLibrary* packs;
  DesktopControls* controls;
  PackRecorder* recorder;
};

// Runs `command` for a page of `caller` with the JSON arguments object `args_json`. Unknown
// names, unusable arguments and a missing state or part are answered with an error text
// before anything changes. `state` may be null (not registered).
shell::Reply run_command(shell::App& app, shell::Window& caller, AppState* state,
                         std::string_view command, std::string_view args_json,
                         CommandServices services = {});

// The commands the host has a handler for, in table order (the tests hold them against the
// bridge contract).
std::vector<std::string_view> command_handler_names();

}  // namespace sonitap
