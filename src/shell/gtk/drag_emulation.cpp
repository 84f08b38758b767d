#include "shell/gtk/drag_emulation.hpp"

#include <string_view>

#include "shell/gtk/gobject_ptr.hpp"

namespace sonitap::shell {
namespace {

constexpr char kDragChannel[] = "sonitapDrag";

// How long after a press the page's request to toggle maximise for it is still honoured
// (the button may be released by the time the page's message arrives).
constexpr gint64 kPressWindowUs = 3'000'000;

}  // namespace

DragEmulation::DragEmulation(GtkWindow* window, WebKitWebView* view,
                             WebKitUserContentManager* content)
    : window_(window) {
  g_signal_connect(content, "script-message-received::sonitapDrag", G_CALLBACK(on_request), this);
  webkit_user_content_manager_register_script_message_handler(content, kDragChannel);
  g_signal_connect(view, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view, "button-release-event", G_CALLBACK(on_button_release), this);
  g_signal_connect(view, "motion-notify-event", G_CALLBACK(on_motion), this);
}

gboolean DragEmulation::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* d = static_cast<DragEmulation*>(self);
  if (event->button == GDK_BUTTON_PRIMARY) {
    d->last_press_us_ = g_get_monotonic_time();
    if (event->type == GDK_BUTTON_PRESS) {
      d->primary_held_ = true;
      d->last_press_ = *event;
    }
  }
  return FALSE;
}

gboolean DragEmulation::on_button_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* d = static_cast<DragEmulation*>(self);
  if (event->button == GDK_BUTTON_PRIMARY) d->primary_held_ = d->drag_armed_ = false;
  return FALSE;
}

gboolean DragEmulation::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* d = static_cast<DragEmulation*>(self);
  if (!d->drag_armed_ || !d->primary_held_) return FALSE;
  // The move starts only once the pointer really travels, so that a double click on the
  // title bar still reaches the page instead of being swallowed by a window move.
  gint threshold = 8;
  g_object_get(gtk_widget_get_settings(widget), "gtk-dnd-drag-threshold", &threshold, nullptr);
  const double dx = event->x_root - d->last_press_.x_root;
  const double dy = event->y_root - d->last_press_.y_root;
  if (dx * dx + dy * dy < static_cast<double>(threshold) * threshold) return FALSE;
  d->drag_armed_ = d->primary_held_ = false;
  gtk_window_begin_move_drag(d->window_, GDK_BUTTON_PRIMARY,
                             static_cast<gint>(d->last_press_.x_root),
                             static_cast<gint>(d->last_press_.y_root), event->time);
  return FALSE;
}

void DragEmulation::on_request(WebKitUserContentManager*, WebKitJavascriptResult* result,
                               gpointer self) {
  auto* d = static_cast<DragEmulation*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GCharPtr request(jsc_value_to_string(value));
  const std::string_view what = request.get();
  if (what == "move") {
    d->drag_armed_ = d->primary_held_;
  } else if (what == "toggle-maximize" && d->last_press_us_ != 0 &&
             g_get_monotonic_time() - d->last_press_us_ < kPressWindowUs) {
    d->last_press_us_ = 0;
    if (gtk_window_is_maximized(d->window_)) {
      gtk_window_unmaximize(d->window_);
    } else {
      gtk_window_maximize(d->window_);
    }
  }
}

}  // namespace sonitap::shell
