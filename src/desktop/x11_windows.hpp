#pragma once

// The desktop's windows as the window manager publishes them on X11 (and XWayland): the
// focused window and whether it is full screen, and the programs with windows open. Each
// call or watcher uses its own X connection; nothing here touches the toolkit.

#include <functional>
#include <string_view>
#include <vector>

#include "desktop/focus_facts.hpp"

namespace sonitap::desktop {

// Programs with a top-level window (_NET_CLIENT_LIST), one entry per WM_CLASS class, sorted
// by name, leaving out the class `own_class`. Empty without a display or window manager.
std::vector<RunningApp> running_apps(std::string_view own_class);

// Follows _NET_ACTIVE_WINDOW and the active window's _NET_WM_STATE and WM_CLASS on a
// thread of its own, calling `report` there with the first facts and every change. Returns
// false when no display can be opened (nothing is reported then). The thread runs until
// the process ends.
bool watch_focus(std::function<void(FocusFacts)> report);

}  // namespace sonitap::desktop
