#pragma once

// The program's fixed configuration: identity, the two windows, and how the shell is wired
// to the host (commands, setup step, second start, embedded pages).

#include <optional>
#include <string_view>

#include "app_identity.hpp"
#include "app_state.hpp"
#include "desktop_controls.hpp"
#include "embedded_files.hpp"
#include "host.hpp"
#include "packs/pack_library.hpp"
#include "recording/pack_recorder.hpp"
#include "shell/shell.hpp"
#include "project.hpp"

namespace sonitap {

inline constexpr std::string_view kDevServerUrl = "http://localhost:3000/";

shell::WindowDefinition main_window_definition();
shell::WindowDefinition overlay_window_definition();

// A page's request answered from `table` (see embedded::resolve).
std::optional<shell::Asset> embedded_asset(const embedded::Table& table,
                                           std::string_view request_path);

// The host's optional parts; each must outlive the shell.
struct HostParts {
  PackLibrary* packs = nullptr;          // answers the pack commands and the "/packs/" requests
  DesktopControls* controls = nullptr;   // mute, shortcut, auto-mute, status-area icon
  PackRecorder* recorder = nullptr;      // "Record a Pack"
  bool start_hidden = false;             // the main window stays hidden at start
};

// Everything the shell needs to run Sonitap. `pages` is the embedded table, or null to load
// the development server instead.
shell::Configuration make_configuration(SharedAppState state, CaptureStarter start_capture,
                                        const embedded::Table* pages, HostParts parts = {});

}  // namespace sonitap
