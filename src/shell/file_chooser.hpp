#pragma once

// The desktop's own file chooser, opened over a window of the program. Toolkit-free
// interface; each back end implements it (src/shell/gtk/file_chooser.cpp).

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "shell/app.hpp"

namespace sonitap::shell {

struct FileChoice {
  std::string title;
  std::string filter_name;            // e.g. "Sound packs"
  std::vector<std::string> patterns;  // shell patterns for the filter, e.g. "*.zip"
};

// Where to save a new file: the chooser's title, a suggested file name and its filter.
struct SaveChoice {
  std::string title;
  std::string file_name;  // e.g. "my-pack.zip"
  std::string filter_name;
  std::vector<std::string> patterns;
};

// Opens a modal chooser for one existing file over `parent` and returns at once; `done`
// runs later on the main thread with the chosen path, or nothing when the user cancels.
// One chooser at a time: while one is open, another request brings it to the front and
// `done` is dropped. Main thread only.
void choose_file(Window& parent, const FileChoice& choice, std::function<void(std::optional<std::string>)> done);

// Likewise for a file to write (the chooser asks before replacing one).
void choose_save_file(Window& parent, const SaveChoice& choice, std::function<void(std::optional<std::string>)> done);

}  // namespace sonitap::shell
