#include "shell/file_chooser.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "shell/gtk/callback_guard.hpp"
#include "shell/gtk/gtk_shell_window.hpp"

namespace sonitap::shell {
namespace {

struct Pending {
  GtkFileChooserNative* dialog;
  std::function<void(std::optional<std::string>)> done;
};

// The chooser open now; one at a time.
GtkFileChooserNative* g_open = nullptr;

// Brings the open chooser to the front. Without a desktop portal it is a dialog of this
// process, transient for its parent and titled like the chooser.
void present_open_chooser() {
  const gchar* title = gtk_native_dialog_get_title(GTK_NATIVE_DIALOG(g_open));
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item; item = item->next) {
    GtkWindow* window = GTK_WINDOW(item->data);
    if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_visible(GTK_WIDGET(window)) && title &&
        g_strcmp0(gtk_window_get_title(window), title) == 0)
      gtk_window_present(window);
  }
  g_list_free(windows);
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
  std::unique_ptr<Pending> pending(static_cast<Pending*>(data));
  g_open = nullptr;
  std::optional<std::string> path;
  if (response == GTK_RESPONSE_ACCEPT) {
    if (gchar* name = gtk_file_chooser_get_filename(GTK_FILE_CHOOSER(dialog))) {
      path = name;
      g_free(name);
    }
  }
  g_object_unref(dialog);
  guarded("file chooser", [&] { pending->done(std::move(path)); });
}

}  // namespace

namespace {

void add_filter(GtkFileChooserNative* dialog, const std::string& name, const std::vector<std::string>& patterns) {
  if (patterns.empty()) return;
  GtkFileFilter* filter = gtk_file_filter_new();
  gtk_file_filter_set_name(filter, name.c_str());
  for (const std::string& pattern : patterns) gtk_file_filter_add_pattern(filter, pattern.c_str());
  gtk_file_chooser_add_filter(GTK_FILE_CHOOSER(dialog), filter);  // takes the floating reference
}

void show(GtkFileChooserNative* dialog, std::function<void(std::optional<std::string>)> done) {
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  g_open = dialog;
  auto* pending = new Pending{dialog, std::move(done)};
  g_signal_connect(dialog, "response", G_CALLBACK(on_response), pending);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

GtkWindow* gtk_parent(Window& parent) {
  auto* window = dynamic_cast<GtkShellWindow*>(&parent);
  return window ? window->gtk_window() : nullptr;
}

}  // namespace

void choose_file(Window& parent, const FileChoice& choice, std::function<void(std::optional<std::string>)> done) {
  if (g_open) {
    present_open_chooser();
    return;
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(choice.title.c_str(), gtk_parent(parent),
                                                             GTK_FILE_CHOOSER_ACTION_OPEN, "_Import", "_Cancel");
  add_filter(dialog, choice.filter_name, choice.patterns);
  show(dialog, std::move(done));
}

void choose_save_file(Window& parent, const SaveChoice& choice, std::function<void(std::optional<std::string>)> done) {
  if (g_open) {
    present_open_chooser();
    return;
  }
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(choice.title.c_str(), gtk_parent(parent),
                                                             GTK_FILE_CHOOSER_ACTION_SAVE, "_Export", "_Cancel");
  gtk_file_chooser_set_do_overwrite_confirmation(GTK_FILE_CHOOSER(dialog), TRUE);
  gtk_file_chooser_set_current_name(GTK_FILE_CHOOSER(dialog), choice.file_name.c_str());
  add_filter(dialog, choice.filter_name, choice.patterns);
  show(dialog, std::move(done));
}

}  // namespace sonitap::shell
