#include "shell/file_drop.hpp"

#include <gtk/gtk.h>

#include "shell/gtk/gtk_shell_window.hpp"

// The web view is a drop target of its own, for the page. Drags that carry files
// ("text/uri-list") are taken here before its handlers run: accepted as a copy while they
// move over the window, their paths fetched on drop and handed on. Other drags (text
// inside the page) still go to the page.

namespace sonitap::shell {
namespace {

constexpr const char* kUriList = "text/uri-list";

struct DropTarget {
  std::function<void(std::vector<std::string>)> dropped;
  bool fetching = false;
};

bool carries_files(GdkDragContext* context) {
  const GdkAtom uri_list = gdk_atom_intern_static_string(kUriList);
  for (GList* target = gdk_drag_context_list_targets(context); target; target = target->next)
    if (GDK_POINTER_TO_ATOM(target->data) == uri_list) return true;
  return false;
}

gboolean on_motion(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer) {
  if (!carries_files(context)) return FALSE;
  gdk_drag_status(context, GDK_ACTION_COPY, time);
  g_signal_stop_emission_by_name(widget, "drag-motion");
  return TRUE;
}

gboolean on_drop(GtkWidget* widget, GdkDragContext* context, gint, gint, guint time, gpointer data) {
  if (!carries_files(context)) return FALSE;
  static_cast<DropTarget*>(data)->fetching = true;
  gtk_drag_get_data(widget, context, gdk_atom_intern_static_string(kUriList), time);
  g_signal_stop_emission_by_name(widget, "drag-drop");
  return TRUE;
}

void on_data(GtkWidget* widget, GdkDragContext* context, gint, gint, GtkSelectionData* selection, guint,
             guint time, gpointer data) {
  auto* target = static_cast<DropTarget*>(data);
  if (!target->fetching) return;
  target->fetching = false;
  g_signal_stop_emission_by_name(widget, "drag-data-received");
  std::vector<std::string> paths;
  if (gchar** uris = gtk_selection_data_get_uris(selection)) {
    for (gchar** uri = uris; *uri; ++uri) {
      if (gchar* path = g_filename_from_uri(*uri, nullptr, nullptr)) {  // local files only
        paths.emplace_back(path);
        g_free(path);
      }
    }
    g_strfreev(uris);
  }
  gtk_drag_finish(context, !paths.empty(), FALSE, time);
  if (!paths.empty()) target->dropped(std::move(paths));
}

}  // namespace

void accept_file_drops(Window& window, std::function<void(std::vector<std::string>)> dropped) {
  auto* gtk_window = dynamic_cast<GtkShellWindow*>(&window);
  if (!gtk_window) return;
  GtkWidget* view = GTK_WIDGET(gtk_window->view());
  // Lives as long as the view.
  auto* target = new DropTarget{std::move(dropped)};
  g_object_set_data_full(G_OBJECT(view), "sonitap-file-drop", target,
                         [](gpointer data) { delete static_cast<DropTarget*>(data); });
  if (GtkTargetList* targets = gtk_drag_dest_get_target_list(view)) {
    gtk_target_list_add_uri_targets(targets, 0);
  } else {
    const GtkTargetEntry uri_list{const_cast<gchar*>(kUriList), 0, 0};
    gtk_drag_dest_set(view, GtkDestDefaults(0), &uri_list, 1, GDK_ACTION_COPY);
  }
  g_signal_connect(view, "drag-motion", G_CALLBACK(on_motion), target);
  g_signal_connect(view, "drag-drop", G_CALLBACK(on_drop), target);
  g_signal_connect(view, "drag-data-received", G_CALLBACK(on_data), target);
}

}  // namespace sonitap::shell
