#pragma once

#include <string>

namespace sonitap::desktop {

// What the desktop says about the focused window.
struct FocusFacts {
  unsigned long window = 0;  // 0: no focused window, or not known
  bool full_screen = false;
  std::string app_instance;  // the two parts of WM_CLASS
  std::string app_class;
  bool operator==(const FocusFacts&) const = default;
};

// A program with a window on screen, for the user's auto-mute list.
struct RunningApp {
  std::string app_class;  // WM_CLASS class part, the name the list keeps
  std::string title;      // one of its window titles, to recognise it by
};

}  // namespace sonitap::desktop
