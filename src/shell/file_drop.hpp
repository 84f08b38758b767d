#pragma once

// Files dropped onto a window of the program, from a file manager say. Toolkit-free
// interface; each back end implements it (src/shell/gtk/file_drop.cpp).

#include <functional>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace sonitap::shell {

// From now on `window` takes drops of local files itself (the page does not see them) and
// `dropped` runs on the main thread with their paths. Main thread only.
void accept_file_drops(Window& window, std::function<void(std::vector<std::string> paths)> dropped);

}  // namespace sonitap::shell
