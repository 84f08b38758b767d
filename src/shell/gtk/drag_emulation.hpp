#pragma once

// Window moves and maximise toggles for frameless windows, asked for by the page (its title
// bar is a drag region): honoured only for a real, current primary button press the toolkit
// delivered to the window, so a page cannot move a window on its own.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

namespace sonitap::shell {

class DragEmulation {
 public:
  // Listens to `view`'s pointer events and to the page's drag channel on `content`; all
  // three must outlive this object.
  DragEmulation(GtkWindow* window, WebKitWebView* view, WebKitUserContentManager* content);
  DragEmulation(const DragEmulation&) = delete;
  DragEmulation& operator=(const DragEmulation&) = delete;

 private:
  static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion*, gpointer self);
  static void on_request(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);

  GtkWindow* window_;

  // The last primary button press the toolkit delivered to this window's page: drag
  // requests from the page are honoured only while it is real and current.
  bool primary_held_ = false;
  bool drag_armed_ = false;  // the page said the press is on a drag region
  GdkEventButton last_press_{};
  gint64 last_press_us_ = 0;  // any primary press; each one allows one toggle
};

}  // namespace sonitap::shell
