#include "app_config.hpp"

#include "capture/input_messages.hpp"
#include "capture/overlay_placement.hpp"
#include "commands.hpp"

namespace sonitap {

shell::WindowDefinition main_window_definition() {
  shell::WindowDefinition w;
  w.label = shell::kMainWindow;
  w.page = "index.html";
  w.title = kProductName;
  w.size = {1200, 800};
  w.min_size = shell::Size{900, 600};
  w.centered = true;
  w.decorations = false;  // the page draws its own title bar
  w.background = {5, 5, 16, 255};
  // The main page has no use for the pointer's moves (keys and buttons it counts even while
  // hidden); every script run costs its web process a wake-up, dozens a second while the
  // pointer moves.
  w.withheld_events = {{std::string(kGlobalMouseEvent), R"({"type":"mousemove")", false}};
  return w;
}

shell::WindowDefinition overlay_window_definition() {
  shell::WindowDefinition w;
  w.label = shell::kOverlayWindow;
  w.page = "index.html?overlay=mini-keyboard";
  w.title = "";
  // Only as large as the keyboard's panel and its shadow: a transparent window is redrawn
  // on the CPU, so its size is what every frame costs. The host moves it beside the pointer.
  w.size = {capture::kOverlayWidth, capture::kOverlayHeight};
  w.resizable = false;
  w.decorations = false;
  w.transparent = true;
  w.background = {0, 0, 0, 0};
  w.visible = false;
  w.focus = false;
  w.always_on_top = true;
  w.skip_taskbar = true;
  // Hidden (the mini keyboard is off, which forgets held keys), its page draws nothing; the
  // pointer's moves are the host's business (it moves the window), never the page's.
  w.withheld_events = {{std::string(kGlobalKeyEvent), "", true},
                       {std::string(kGlobalMouseEvent), "", true},
                       {std::string(kGlobalMouseEvent), R"({"type":"mousemove")", false}};
  return w;
}

std::optional<shell::Asset> embedded_asset(const embedded::Table& table,
                                           std::string_view request_path) {
  const embedded::Entry* entry = embedded::resolve(table, request_path);
  if (!entry) return std::nullopt;
  auto body = embedded::read(table, *entry);
  if (!body) return std::nullopt;
  return shell::Asset{std::move(*body), embedded::content_type(entry->path)};
}

shell::Configuration make_configuration(SharedAppState state, CaptureStarter start_capture,
                                        const embedded::Table* pages, HostParts parts) {
  PackLibrary* packs = parts.packs;
  DesktopControls* controls = parts.controls;
  shell::Configuration config;
  config.identifier = kIdentifier;
  config.windows = {main_window_definition(), overlay_window_definition()};

  if (pages) {
    config.assets = [pages, packs](std::string_view path) -> std::optional<shell::Asset> {
      // Pack files come from the packs folder; a path there that names no pack file is
      // missing rather than answered by the start page.
      if (packs && PackLibrary::serves(path)) {
        auto body = packs->read(path);
        if (!body) return std::nullopt;
        return shell::Asset{std::string(body->begin(), body->end()), embedded::content_type(path)};
      }
      return embedded_asset(*pages, path);
    };
    if (const embedded::Entry* icon = embedded::find(*pages, "/icon.png")) {
      if (auto body = embedded::read(*pages, *icon))
        config.icon = shell::Asset{std::move(*body), "image/png"};
    }
  } else {
    config.dev_url = kDevServerUrl;
  }

  if (parts.start_hidden) config.windows.front().visible = false;

  config.commands = [state, packs, controls, recorder = parts.recorder](shell::App& app, shell::Window& caller,
                                                                        std::string_view command,
                                                                        std::string_view args_json) {
    return run_command(app, caller, state.get(), command, args_json, {packs, controls, recorder});
  };
  config.setup = [state, start = std::move(start_capture), controls, show = !parts.start_hidden](shell::App& app) {
    setup(app, state, start, show);
    if (controls) controls->attach(app);
  };
  config.on_second_instance = [controls](shell::App& app, std::string_view message) {
    on_second_instance(app, message, [controls](MuteRequest request) {
      if (controls) controls->apply(request);
    });
  };
  config.on_status_menu = [controls](shell::App&, std::string_view item) {
    if (controls) controls->on_status_menu(item);
  };
  return config;
}

}  // namespace sonitap
