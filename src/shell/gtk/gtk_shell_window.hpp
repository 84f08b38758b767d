#pragma once

// One top-level window holding one web view, built from its definition.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "shell/gtk/drag_emulation.hpp"
#include "shell/gtk/page_bridge.hpp"
#include "shell/shell.hpp"

namespace sonitap::shell {

class WindowHost;

class GtkShellWindow final : public Window {
 public:
  // `related`: an earlier window's view whose web process this one joins, or null.
  GtkShellWindow(WindowHost& app, const WindowDefinition& definition, WebKitWebView* related);
  ~GtkShellWindow() override;

  std::string_view label() const override { return label_; }

  void show() override {
    gtk_widget_show(window_);
  }
  void hide() override {
    gtk_widget_hide(window_);
  }
  void minimize() override {
    gtk_window_iconify(GTK_WINDOW(window_));
  }
  void unminimize() override {
    gtk_window_deiconify(GTK_WINDOW(window_));
  }
  void maximize() override {
    gtk_window_maximize(GTK_WINDOW(window_));
  }
  void unmaximize() override {
    gtk_window_unmaximize(GTK_WINDOW(window_));
  }
  void set_focus() override;
  std::optional<bool> is_visible() const override {
    return gtk_widget_get_visible(window_) != FALSE;
  }
  std::optional<bool> is_maximized() const override {
    return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
  }
  void set_ignore_cursor_events(bool ignore) override {
    ignore_cursor_ = ignore;
    apply_input_shape();
  }
  void set_focusable(bool focusable) override {
    gtk_window_set_accept_focus(GTK_WINDOW(window_), focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), focusable);
  }
  void set_skip_taskbar(bool skip) override {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), skip);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), skip);
  }
  // Frameless X11 windows have no shadow of their own to switch; the compositor decides.
  void set_shadow(bool) override {}
  void set_title(std::string_view title) override {
    gtk_window_set_title(GTK_WINDOW(window_), std::string(title).c_str());
  }
  void set_close_handler(std::function<void()> handler) override {
    close_handler_ = std::move(handler);
  }
  void move_to(int x, int y) override;
  std::optional<Rect> monitor_at(int x, int y) const override;

  WebKitWebView* view() const { return view_; }
  // Whether its page is not sent this host event now (see WindowDefinition).
  bool withholds(std::string_view event, std::string_view payload) const {
    return shell::withholds(withheld_, event, payload, gtk_widget_get_visible(window_) != FALSE);
  }
  GtkWindow* gtk_window() const { return GTK_WINDOW(window_); }
  void load(const std::string& uri) { webkit_web_view_load_uri(view_, uri.c_str()); }

 private:
  void apply_input_shape();
  void apply_move();

  static gboolean on_move_due(gpointer self);
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);

  WindowHost& app_;
  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool ignore_cursor_ = false;
  bool moved_ = false;                // a move was ever requested
  int target_x_ = 0, target_y_ = 0;  // the latest move request
  gint64 last_move_us_ = 0;           // monotonic time of the last move applied
  guint move_source_ = 0;             // the timer applying a merged move, or 0
  std::vector<WithheldEvent> withheld_;
  std::function<void()> close_handler_;
  std::unique_ptr<PageBridge> bridge_;
  std::unique_ptr<DragEmulation> drag_;
};

}  // namespace sonitap::shell
