#pragma once

// A private Xvfb and XTEST input injection for listener tests. Xlib's macros (KeyPress,
// None, Bool, ...) stay inside x11_test_display.cpp.

#include <sys/types.h>

#include <memory>
#include <string>

struct _XDisplay;

namespace sonitap::testing {

// An Xvfb on a display number it picks itself; ended by its PID on destruction.
class Xvfb {
 public:
  Xvfb();
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  // ":N", or empty when the server could not be started.
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = 0;
  std::string display_;
};

// Synthetic input on a display through XTEST, as xdotool makes it.
class InputInjector {
 public:
  explicit InputInjector(const std::string& display);
  ~InputInjector();
  InputInjector(const InputInjector&) = delete;
  InputInjector& operator=(const InputInjector&) = delete;
  bool ok() const { return display_ != nullptr; }

  void key(unsigned x_keycode, bool press);
  void button(unsigned number, bool press);
  void move(int x, int y);
  void flush();

 private:
  ::_XDisplay* display_ = nullptr;
};

}  // namespace sonitap::testing
