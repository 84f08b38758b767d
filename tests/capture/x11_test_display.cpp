#include "x11_test_display.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace sonitap::testing {

Xvfb::Xvfb() {
  int fds[2];
  if (::pipe(fds) != 0) return;
  const std::string fd = std::to_string(fds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp",
                        "-screen", "0", "1024x768x24", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  const int spawned = posix_spawnp(&pid_, "Xvfb", &actions, nullptr,
                                   const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(fds[1]);
  if (spawned != 0) {
    pid_ = 0;
    ::close(fds[0]);
    return;
  }
  // Xvfb writes the display number once it accepts connections.
  std::string number;
  char c;
  while (::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
  ::close(fds[0]);
  if (!number.empty()) display_ = ":" + number;
}

Xvfb::~Xvfb() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    ::waitpid(pid_, nullptr, 0);
  }
}

InputInjector::InputInjector(const std::string& name) {
  display_ = XOpenDisplay(name.c_str());
  if (display_ == nullptr) return;
  int event_base = 0, error_base = 0, major = 0, minor = 0;
  if (!XTestQueryExtension(display_, &event_base, &error_base, &major, &minor)) {
    XCloseDisplay(display_);
    display_ = nullptr;
  }
}

InputInjector::~InputInjector() {
  if (display_ != nullptr) XCloseDisplay(display_);
}

void InputInjector::key(unsigned x_keycode, bool press) {
  XTestFakeKeyEvent(display_, x_keycode, press ? True : False, CurrentTime);
}

void InputInjector::button(unsigned number, bool press) {
  XTestFakeButtonEvent(display_, number, press ? True : False, CurrentTime);
}

void InputInjector::move(int x, int y) { XTestFakeMotionEvent(display_, -1, x, y, CurrentTime); }

void InputInjector::flush() { XFlush(display_); }

}  // namespace sonitap::testing
