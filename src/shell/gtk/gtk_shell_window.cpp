#include "shell/gtk/gtk_shell_window.hpp"

#include <gdk/gdkx.h>

#include <memory>

#include "shell/gtk/callback_guard.hpp"
#include "shell/gtk/bridge_script.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/window_host.hpp"
#include "shell/gtk/local_scheme.hpp"

namespace sonitap::shell {
namespace {

GdkRGBA to_gdk(Rgba c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

// A user script is a boxed type with its own reference count, not a GObject.
struct UserScriptDeleter {
  void operator()(WebKitUserScript* script) const { webkit_user_script_unref(script); }
};

void add_document_start_script(WebKitUserContentManager* content, const char* source) {
  std::unique_ptr<WebKitUserScript, UserScriptDeleter> script(
      webkit_user_script_new(source, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(content, script.get());
}

}  // namespace

GtkShellWindow::GtkShellWindow(WindowHost& app, const WindowDefinition& def,
                               WebKitWebView* related)
    : app_(app), label_(def.label), withheld_(def.withheld_events) {
  const Configuration& config = app.config();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, def.title.c_str());
  gtk_window_set_role(win, def.label.c_str());
  gtk_window_set_default_size(win, def.size.width, def.size.height);
  // GTK sizes a window that may not be resized by its content's request (a web view asks
  // for 200 px at least), not by its default size; equal minimum and maximum sizes keep it
  // at the size it is defined with instead. A fullscreen window stays resizable so that the
  // window manager can stretch it over the monitor.
  const bool fixed_size = !def.resizable && !def.fullscreen;
  if (fixed_size) {
    GdkGeometry hints{};
    hints.min_width = hints.max_width = def.size.width;
    hints.min_height = hints.max_height = def.size.height;
    gtk_window_set_geometry_hints(win, nullptr, &hints,
                                  static_cast<GdkWindowHints>(GDK_HINT_MIN_SIZE | GDK_HINT_MAX_SIZE));
  } else if (def.min_size) {
    GdkGeometry hints{};
    hints.min_width = def.min_size->width;
    hints.min_height = def.min_size->height;
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (def.centered) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  gtk_window_set_resizable(win, TRUE);
  gtk_window_set_decorated(win, def.decorations);
  gtk_window_set_keep_above(win, def.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, def.skip_taskbar);
  gtk_window_set_skip_pager_hint(win, def.skip_taskbar);
  gtk_window_set_accept_focus(win, def.focusable);
  gtk_window_set_focus_on_map(win, def.focus && def.focusable);
  if (def.fullscreen) gtk_window_fullscreen(win);
  if (def.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_)))
      gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
  }

  // Each window has its own content manager so that a message tells which window sent it.
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  WebKitUserContentManager* ucm = content.get();
  add_document_start_script(ucm, kBridgeScript);
  if (!config.diagnostics.extra_script.empty())
    add_document_start_script(ucm, config.diagnostics.extra_script.c_str());
  bridge_ = std::make_unique<PageBridge>(app, *this, ucm);

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              config.diagnostics.console_to_stderr);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // On a CPU renderer, compositing redraws every layer of the window for each frame, while
  // plain painting redraws only what changed (see rendering_path.hpp).
  webkit_settings_set_hardware_acceleration_policy(settings, app.rendering_path(def.transparent) == RenderingPath::Software
                                                                 ? WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER
                                                                 : WEBKIT_HARDWARE_ACCELERATION_POLICY_ALWAYS);
  // The program must sound from the first key, before any click in a page.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

  // The second window joins the first one's web process: one process instead of two.
  auto* view =
      related
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings,
                         "user-content-manager", ucm, "website-policies", policies, nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context(), "settings", settings,
                         "user-content-manager", ucm, "website-policies", policies, nullptr);
  g_object_unref(settings);
  g_object_unref(policies);
  view_ = WEBKIT_WEB_VIEW(view);  // floating reference, sunk by the container
  const GdkRGBA background = to_gdk(def.background);
  webkit_web_view_set_background_color(view_, &background);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  drag_ = std::make_unique<DragEmulation>(win, view_, ucm);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_realize(window_);
}

GtkShellWindow::~GtkShellWindow() {
  if (move_source_ != 0) g_source_remove(move_source_);
  if (window_) gtk_widget_destroy(window_);
}

void GtkShellWindow::set_focus() {
  // A fresh X server timestamp lets the window manager accept the request even when
  // another program has the focus (a second start comes from outside this process).
  GdkWindow* gdk = gtk_widget_get_window(window_);
  const guint32 time =
      gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(GTK_WINDOW(window_), time);
}

void GtkShellWindow::move_to(int x, int y) {
  // One frame at 60 Hz: a window moved more often only costs its web process more frames.
  constexpr gint64 kFrameUs = 16'000;
  moved_ = true;
  target_x_ = x;
  target_y_ = y;
  if (move_source_ != 0) return;  // the pending move applies the latest target
  const gint64 wait_us = last_move_us_ + kFrameUs - g_get_monotonic_time();
  if (wait_us <= 0) {
    apply_move();
    return;
  }
  move_source_ = g_timeout_add(static_cast<guint>(wait_us / 1000 + 1), on_move_due, this);
}

void GtkShellWindow::apply_move() {
  last_move_us_ = g_get_monotonic_time();
  gtk_window_move(GTK_WINDOW(window_), target_x_, target_y_);
}

gboolean GtkShellWindow::on_move_due(gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  w->move_source_ = 0;
  w->apply_move();
  return G_SOURCE_REMOVE;
}

std::optional<Rect> GtkShellWindow::monitor_at(int x, int y) const {
  GdkMonitor* monitor = gdk_display_get_monitor_at_point(gtk_widget_get_display(window_), x, y);
  if (!monitor) return std::nullopt;
  GdkRectangle area{};
  gdk_monitor_get_geometry(monitor, &area);
  return Rect{area.x, area.y, area.width, area.height};
}

void GtkShellWindow::apply_input_shape() {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk) return;
  if (ignore_cursor_) {
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
    cairo_region_destroy(empty);
  } else {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
  }
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // Windows live as long as the process; a close request only ever reaches the handler.
  if (w->close_handler_) {
    auto handler = w->close_handler_;
    guarded("close request", handler);
  } else {
    w->hide();
  }
  return TRUE;
}

gboolean GtkShellWindow::on_map(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // The input shape set earlier does not survive mapping; it is applied again every time.
  w->apply_input_shape();
  // The window manager keeps a window it maps inside the screen, while the floating
  // keyboard's window may reach past the edge with its transparent margin: the position
  // asked for is asked for again once the window is on screen.
  if (w->moved_) gtk_window_move(GTK_WINDOW(w->window_), w->target_x_, w->target_y_);
  return FALSE;
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  // The bridge is for our own pages only: the windows never navigate anywhere else.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string& dev = w->app_.config().dev_url;
  const std::string_view target = uri ? uri : "";
  const bool ours = target.starts_with(kLocalOrigin) ||
                    (!dev.empty() && target.starts_with(dev)) || target == "about:blank";
  if (ours) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean GtkShellWindow::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                         WebKitHitTestResult* hit, gpointer) {
  // The browser's own menu (back, reload, ...) means nothing in an application window;
  // text fields keep their cut / copy / paste menu.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

}  // namespace sonitap::shell
