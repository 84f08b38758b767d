#include "shell/gtk/status_icon.hpp"

#include <libayatana-appindicator/app-indicator.h>

namespace sonitap::shell {
namespace {

bool same_entries(const std::vector<StatusMenuItem>& a, const std::vector<StatusMenuItem>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (a[i].kind != b[i].kind || a[i].id != b[i].id) return false;
  return true;
}

}  // namespace

StatusIcon::StatusIcon(const std::string& id, const std::string& icon_name, const std::string& icon_folder,
                       Picked picked)
    : picked_(std::move(picked)) {
  indicator_ = app_indicator_new(id.c_str(), icon_name.c_str(), APP_INDICATOR_CATEGORY_APPLICATION_STATUS);
  if (!icon_folder.empty()) app_indicator_set_icon_theme_path(indicator_, icon_folder.c_str());
  app_indicator_set_status(indicator_, APP_INDICATOR_STATUS_ACTIVE);
}

void StatusIcon::show(const StatusIconState& state) {
  app_indicator_set_title(indicator_, state.title.c_str());
  if (!same_entries(shown_, state.items)) {
    rebuild(state.items);
    return;
  }
  updating_ = true;
  for (std::size_t i = 0; i < state.items.size(); ++i) {
    const StatusMenuItem& item = state.items[i];
    if (item.label != shown_[i].label) gtk_menu_item_set_label(GTK_MENU_ITEM(widgets_[i]), item.label.c_str());
    if (GTK_IS_CHECK_MENU_ITEM(widgets_[i]))
      gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widgets_[i]), item.checked);
  }
  updating_ = false;
  shown_ = state.items;
}

void StatusIcon::rebuild(const std::vector<StatusMenuItem>& items) {
  using Kind = StatusMenuItem::Kind;
  GtkWidget* menu = gtk_menu_new();
  widgets_.clear();
  GSList* radio_group = nullptr;
  updating_ = true;
  for (const StatusMenuItem& item : items) {
    GtkWidget* widget = nullptr;
    switch (item.kind) {
      case Kind::Separator:
        widget = gtk_separator_menu_item_new();
        break;
      case Kind::Heading:
        widget = gtk_menu_item_new_with_label(item.label.c_str());
        gtk_widget_set_sensitive(widget, FALSE);
        break;
      case Kind::Action:
        widget = gtk_menu_item_new_with_label(item.label.c_str());
        break;
      case Kind::Check:
        widget = gtk_check_menu_item_new_with_label(item.label.c_str());
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        break;
      case Kind::Radio:
        widget = gtk_radio_menu_item_new_with_label(radio_group, item.label.c_str());
        radio_group = gtk_radio_menu_item_get_group(GTK_RADIO_MENU_ITEM(widget));
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        break;
    }
    if (item.kind != Kind::Radio) radio_group = nullptr;
    if (!item.id.empty()) {
      g_object_set_data_full(G_OBJECT(widget), "sonitap-item", g_strdup(item.id.c_str()), g_free);
      g_signal_connect(widget, "activate", G_CALLBACK(on_activate), this);
    }
    gtk_menu_shell_append(GTK_MENU_SHELL(menu), widget);
    widgets_.push_back(widget);
  }
  updating_ = false;
  gtk_widget_show_all(menu);
  // The library watches its middle-click target's parent: let go of the old menu's entry
  // before that menu is destroyed, or the library reads a dead widget (a GTK critical).
  app_indicator_set_secondary_activate_target(indicator_, nullptr);
  // The library keeps the menu; the previous one goes with its last reference.
  app_indicator_set_menu(indicator_, GTK_MENU(menu));
  // A middle click on the icon switches the first entry (the sound).
  if (!widgets_.empty()) app_indicator_set_secondary_activate_target(indicator_, widgets_.front());
  shown_ = items;
}

void StatusIcon::on_activate(GtkMenuItem* item, gpointer data) {
  auto* self = static_cast<StatusIcon*>(data);
  if (self->updating_) return;
  // A radio entry switched off by its neighbour's pick is not a pick of its own.
  if (GTK_IS_RADIO_MENU_ITEM(item) && !gtk_check_menu_item_get_active(GTK_CHECK_MENU_ITEM(item))) return;
  const auto* id = static_cast<const char*>(g_object_get_data(G_OBJECT(item), "sonitap-item"));
  if (id && self->picked_) self->picked_(id);
}

}  // namespace sonitap::shell
