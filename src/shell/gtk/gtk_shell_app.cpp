#include "shell/gtk/gtk_shell_app.hpp"

#include <glib-unix.h>
#include <gtk/gtk.h>

#include <cstdio>
#include <exception>
#include <thread>
#include <variant>

#include "shell/gtk/callback_guard.hpp"
#include "shell/gtk/graphics_probe.hpp"
#include "shell/gtk/local_scheme.hpp"

namespace sonitap::shell {

Window* GtkShellApp::window(std::string_view label) {
  for (auto& w : windows_)
    if (w->label() == label) return w.get();
  return nullptr;
}

bool GtkShellApp::emit(std::string_view event, std::string payload) {
  if (main_thread_.on_main_thread()) {
    deliver(event, payload);
    return true;
  }
  return main_thread_.emit(event, std::move(payload));
}

void GtkShellApp::exit(int code) {
  if (!exit_code_) exit_code_ = code;
  main_thread_.post([this] {
    // A start during the teardown must not hand over to a process that is going away.
    release_guard();
    if (gtk_main_level() > 0) gtk_main_quit();
  });
}

bool GtkShellApp::post(std::function<void()> task) { return main_thread_.post(std::move(task)); }

std::pair<std::string, std::string> GtkShellApp::status_icon_source() const {
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), config_.identifier.c_str()) || !config_.icon)
    return {config_.identifier, {}};
  // Run from the build folder: the picture built into the program, written where the status
  // area can read it.
  const std::string folder = std::string(g_get_user_runtime_dir()) + "/sonitap-icons";
  const std::string file = folder + "/" + config_.identifier + ".png";
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0 ||
      !g_file_set_contents(file.c_str(), config_.icon->body.data(), static_cast<gssize>(config_.icon->body.size()),
                           nullptr))
    return {config_.identifier, {}};
  return {config_.identifier, folder};
}

void GtkShellApp::set_status_icon(const StatusIconState& state) {
  if (!status_icon_) {
    const auto [name, folder] = status_icon_source();
    status_icon_ = std::make_unique<StatusIcon>(config_.identifier, name, folder, [this](std::string_view item) {
      if (config_.on_status_menu) config_.on_status_menu(*this, item);
    });
  }
  status_icon_->show(state);
}

void GtkShellApp::release_guard() {
  hand_overs_.stop();
  guard_.release();
}

void GtkShellApp::deliver(std::string_view event, std::string_view payload) {
  if (batches_.size() != windows_.size()) batches_.resize(windows_.size());
  bool waiting = false;
  for (std::size_t i = 0; i < windows_.size(); ++i) {
    if (windows_[i]->withholds(event, payload)) continue;
    batches_[i].add(event, payload);
    waiting = true;
  }
  if (waiting) schedule_delivery();
}

void GtkShellApp::schedule_delivery() {
  if (delivery_source_ != 0) return;
  // The first event after a quiet tick goes at once (after the events queued with it); later
  // ones wait for the tick's end and go together.
  const gint64 due = last_delivery_us_ + gint64{kEventTickMs} * 1000;
  const gint64 now = g_get_monotonic_time();
  const guint delay_ms = now >= due ? 0 : static_cast<guint>((due - now + 999) / 1000);
  delivery_source_ = g_timeout_add_full(G_PRIORITY_HIGH, delay_ms, on_delivery, this, nullptr);
}

gboolean GtkShellApp::on_delivery(gpointer self) {
  auto* app = static_cast<GtkShellApp*>(self);
  app->delivery_source_ = 0;
  app->last_delivery_us_ = g_get_monotonic_time();
  for (std::size_t i = 0; i < app->batches_.size() && i < app->windows_.size(); ++i) {
    if (app->batches_[i].empty()) continue;
    const std::string script = app->batches_[i].take();
    webkit_web_view_evaluate_javascript(app->windows_[i]->view(), script.data(),
                                        static_cast<gssize>(script.size()), nullptr, nullptr,
                                        nullptr, nullptr, nullptr);
  }
  return G_SOURCE_REMOVE;
}

Reply GtkShellApp::run_command(Window& caller, std::string_view command, std::string_view args) {
  if (!config_.commands) return Reply::error("no commands are available");
  return config_.commands(*this, caller, command, args);
}

void GtkShellApp::set_default_icon() {
  // Installed, the icon theme holds the icon at every size under the application id; from
  // the build folder, the picture built into the program serves.
  if (gtk_icon_theme_has_icon(gtk_icon_theme_get_default(), config_.identifier.c_str())) {
    gtk_window_set_default_icon_name(config_.identifier.c_str());
    return;
  }
  if (!config_.icon) return;
  GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
  const auto& body = config_.icon->body;
  if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(body.data()),
                              body.size(), nullptr) &&
      gdk_pixbuf_loader_close(loader.get(), nullptr)) {
    if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
      gtk_window_set_default_icon(pixbuf);
  } else {
    gdk_pixbuf_loader_close(loader.get(), nullptr);
  }
}

std::optional<std::string> GtkShellApp::start() {
  // The application id names the windows (both parts of WM_CLASS, and the Wayland app id),
  // so desktops match them to the desktop entry, whose StartupWMClass says the same. Only
  // the program name: an application name would also become the title of the toolkit's
  // invisible leader window, a second window titled like the main one.
  g_set_prgname(config_.identifier.c_str());
  // Keep-above, click-through windows and the X RECORD listener need X11: on a Wayland
  // session the toolkit goes through XWayland, so the program behaves the same there.
  gdk_set_allowed_backends("x11");
  if (!gtk_init_check(nullptr, nullptr))
    return "cannot open the display (GTK initialisation failed)";
  gdk_set_program_class(config_.identifier.c_str());

  if (auto error = main_thread_.start(
          [this](std::string_view event, std::string_view payload) { deliver(event, payload); }))
    return error;
  hand_overs_.start(guard_.fd(), [this](std::string message) {
    guarded("second start", [&] {
      if (config_.on_second_instance) config_.on_second_instance(*this, message);
    });
  });

  set_default_icon();

  // Local storage and caches live in the same per-user folders on every start, so the
  // user's settings persist.
  const std::string data_dir = std::string(g_get_user_data_dir()) + "/sonitap";
  const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/sonitap";
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  // The pages come from memory; a browser-sized cache would only hold copies of them.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  register_local_scheme(context_.get(), config_.assets);
  graphics_ = probe_graphics();

  const std::string base = config_.dev_url.empty() ? std::string(kLocalOrigin) : config_.dev_url;
  for (const WindowDefinition& def : config_.windows) {
    WebKitWebView* related = windows_.empty() ? nullptr : windows_.front()->view();
    windows_.push_back(std::make_unique<GtkShellWindow>(*this, def, related));
    windows_.back()->load(base + def.page);
  }
  for (std::size_t i = 0; i < windows_.size(); ++i)
    if (config_.windows[i].visible) windows_[i]->show();
  return std::nullopt;
}

RunResult GtkShellApp::run() {
  if (config_.setup) {
    try {
      config_.setup(*this);
    } catch (const std::exception& e) {
      return {1, e.what()};
    } catch (...) {
      return {1, "setup failed"};
    }
  }
  if (!exit_code_) gtk_main();
  if (const auto hold = config_.diagnostics.teardown_hold; hold.count() > 0) {
    std::fprintf(stderr, "teardown held for %lld ms\n", static_cast<long long>(hold.count()));
    std::this_thread::sleep_for(hold);
  }
  close_windows();
  return {exit_code_.value_or(0), std::nullopt};
}

void GtkShellApp::close_windows() {
  if (delivery_source_ != 0) g_source_remove(delivery_source_);
  delivery_source_ = 0;
  for (auto& w : windows_) w->hide();
  windows_.clear();
  batches_.clear();
  // Let the web processes hear about the closed pages before the process goes.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

RunResult run(Configuration configuration) {
  std::string key = "instance";
  if (!configuration.diagnostics.instance_key.empty())
    key += "-" + configuration.diagnostics.instance_key;
  const auto found = SingleInstance::place(configuration.identifier, key);
  if (auto* error = std::get_if<SingleInstance::Error>(&found)) return {1, error->message};
  const auto& place = std::get<SingleInstance::Place>(found);
  if (configuration.hand_over_only) {
    const auto sent = SingleInstance::send_to_running(place, configuration.hand_over_message);
    if (auto* error = std::get_if<SingleInstance::Error>(&sent)) return {1, error->message};
    if (std::holds_alternative<SingleInstance::NotRunning>(sent)) return {1, std::nullopt, true};
    return {0, std::nullopt};
  }
  auto acquired = SingleInstance::acquire(place, configuration.hand_over_message);
  if (std::holds_alternative<SingleInstance::HandedOver>(acquired)) return {0, std::nullopt};
  if (auto* error = std::get_if<SingleInstance::Error>(&acquired)) return {1, error->message};

  // The application object is never destroyed: the capture thread may still emit into it
  // while the process ends.
  auto* app =
      new GtkShellApp(std::move(configuration), std::move(std::get<SingleInstance>(acquired)));
  if (auto error = app->start()) return {1, *error};
  return app->run();
}

}  // namespace sonitap::shell
