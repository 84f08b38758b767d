#pragma once

// The status-area icon: a StatusNotifierItem through libayatana-appindicator (read by GNOME
// with its AppIndicator extension, KDE, XFCE and others), with the host's menu. Without a
// status area the library has nowhere to show it, and nothing else changes.

#include <gtk/gtk.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"

typedef struct _AppIndicator AppIndicator;

namespace sonitap::shell {

class StatusIcon {
 public:
  using Picked = std::function<void(std::string_view item)>;

  // `icon_name` from the icon theme, found in `icon_folder` when that is not empty.
  StatusIcon(const std::string& id, const std::string& icon_name, const std::string& icon_folder, Picked picked);
  StatusIcon(const StatusIcon&) = delete;
  StatusIcon& operator=(const StatusIcon&) = delete;

  // Shows `state`; entries keep their place when only labels and marks change, so an open
  // menu is not rebuilt under the pointer.
  void show(const StatusIconState& state);

 private:
  void rebuild(const std::vector<StatusMenuItem>& items);
  static void on_activate(GtkMenuItem* item, gpointer self);

  AppIndicator* indicator_ = nullptr;  // lives as long as the process
  Picked picked_;
  std::vector<StatusMenuItem> shown_;
  std::vector<GtkWidget*> widgets_;  // one per entry of shown_
  bool updating_ = false;            // marks set by the program are not the user's picks
};

}  // namespace sonitap::shell
