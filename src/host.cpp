#include "host.hpp"

namespace sonitap {

using shell::kMainWindow;
using shell::kOverlayWindow;

void setup(shell::App& app, SharedAppState state, const CaptureStarter& start_capture, bool show_main) {
  start_capture(app, state);

  if (shell::Window* overlay = app.window(kOverlayWindow)) {
    prepare_overlay_window(*overlay);
    overlay->set_close_handler([&app, state] { on_overlay_close_requested(app, *state); });
  }

  if (shell::Window* main = app.window(kMainWindow)) {
    // The handler keeps its own references: the application outlives every window, and the
    // state is shared with the listener thread.
    main->set_close_handler([&app, state] { on_main_close_requested(app, *state); });
    if (show_main) focus_main_window(app);
  }
}

void focus_main_window(shell::App& app) {
  shell::Window* main = app.window(kMainWindow);
  if (!main) return;
  main->show();
  main->unminimize();
  main->set_focus();
}

void on_second_instance(shell::App& app, std::string_view message,
                        const std::function<void(MuteRequest)>& on_mute_request) {
  const HandOver hand_over = read_hand_over(message);
  if (hand_over.mute_request && on_mute_request) on_mute_request(*hand_over.mute_request);
  if (hand_over.show_window) focus_main_window(app);
}

void quit(shell::App& app) {
  if (shell::Window* overlay = app.window(kOverlayWindow)) overlay->hide();
  app.exit(0);
}

void prepare_overlay_window(shell::Window& overlay) {
  overlay.hide();
  overlay.set_ignore_cursor_events(true);
  overlay.set_focusable(false);
  overlay.set_skip_taskbar(true);
  overlay.set_shadow(false);
  overlay.set_title("");
}

void close_main_window(shell::App& app, shell::Window& window, const AppState& state) {
  shell::Window* overlay = app.window(kOverlayWindow);
  // The real visibility decides, not the renderer's flag: only an overlay actually on screen
  // is worth keeping the program alive for.
  if (state.keepMiniKeyboardOnClose.load(std::memory_order_relaxed) && overlay &&
      overlay->is_visible().value_or(false)) {
    window.hide();
    return;
  }
  if (overlay) overlay->hide();
  app.exit(0);
}

void on_overlay_close_requested(shell::App& app, AppState& state) {
  // Another program closed the floating keyboard: it is off, as if switched off in the
  // page, so capture for it stops and the main page's switch follows.
  state.miniKeyboardOverlayVisible.store(false, std::memory_order_relaxed);
  state.keepMiniKeyboardOnClose.store(false, std::memory_order_relaxed);
  if (shell::Window* overlay = app.window(kOverlayWindow)) overlay->hide();
  app.emit(kMiniKeyboardOverlayClosedEvent, "{}");
}

void on_main_close_requested(shell::App& app, const AppState& state) {
  if (shell::Window* main = app.window(kMainWindow)) close_main_window(app, *main, state);
}

}  // namespace sonitap
