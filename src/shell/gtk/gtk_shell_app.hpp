#pragma once

// The application: toolkit start-up, the web context, the windows, event delivery to every
// page, and the exit request.

#include <webkit2/webkit2.h>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/gtk_shell_window.hpp"
#include "shell/gtk/main_thread_queue.hpp"
#include "shell/gtk/status_icon.hpp"
#include "shell/gtk/window_host.hpp"
#include "shell/event_batch.hpp"
#include "shell/hand_over_reader.hpp"
#include "shell/shell.hpp"
#include "shell/single_instance.hpp"

namespace sonitap::shell {

class GtkShellApp final : public App, public WindowHost {
 public:
  // Construct on the main thread; `guard` is this process's single-instance guard.
  GtkShellApp(Configuration configuration, SingleInstance guard)
      : config_(std::move(configuration)), guard_(std::move(guard)) {}

  // Opens the display and creates the windows; the error text when that fails.
  std::optional<std::string> start();
  // Runs the setup hook and then the main loop until exit() is asked for.
  RunResult run();

  Window* window(std::string_view label) override;
  bool emit(std::string_view event, std::string payload) override;
  void exit(int code) override;
  bool post(std::function<void()> task) override;
  void set_status_icon(const StatusIconState& state) override;

  // What the windows ask of their application.
  App& app() override { return *this; }
  void deliver(std::string_view event, std::string_view payload) override;
  Reply run_command(Window& caller, std::string_view command, std::string_view args) override;
  const Configuration& config() const override { return config_; }
  WebKitWebContext* context() const override { return context_.get(); }
  // The machine's graphics are probed once at start.
  RenderingPath rendering_path(bool transparent_window) const override {
    return config_.diagnostics.rendering_path.value_or(choose_rendering_path(graphics_, transparent_window));
  }
  MainThreadQueue& main_thread() override { return main_thread_; }

 private:
  void set_default_icon();
  // The icon's name for the status area, and the folder holding it when the theme has none.
  std::pair<std::string, std::string> status_icon_source() const;
  void release_guard();
  void close_windows();
  // Hands each page its waiting events in one script, at most once per event tick.
  void schedule_delivery();
  static gboolean on_delivery(gpointer self);

  Configuration config_;
  SingleInstance guard_;
  HandOverReader hand_overs_;
  MainThreadQueue main_thread_;
  GObjectPtr<WebKitWebContext> context_;
  GraphicsFacts graphics_;
  std::vector<std::unique_ptr<GtkShellWindow>> windows_;
  std::vector<EventBatch> batches_;  // one per window, in the same order
  guint delivery_source_ = 0;
  gint64 last_delivery_us_ = 0;
  std::optional<int> exit_code_;
  std::unique_ptr<StatusIcon> status_icon_;
};

}  // namespace sonitap::shell
