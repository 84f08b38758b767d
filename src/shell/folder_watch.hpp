#pragma once

// Watching a folder for changes made by other programs (or by hand). Toolkit-free
// interface; each back end implements it (src/shell/gtk/folder_watch.cpp).

#include <functional>
#include <string>

namespace sonitap::shell {

// Calls `changed` on the main thread whenever something is added, removed or changed in
// `folder` or the folders inside it (three levels deep), once a burst of changes has
// settled. The folder is created when missing. Main thread only; the watch lasts as long
// as the program.
void watch_folder(const std::string& folder, std::function<void()> changed);

}  // namespace sonitap::shell
