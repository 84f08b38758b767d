// Types steadily with XTEST: `--presses` key presses at `--rate` per second, cycling over
// the letters of `--keys`, each held for `--hold-ms`. The schedule is absolute, so a late
// wake-up does not slow the rate down.
//
// Usage: keytyper [--presses 300] [--rate 10] [--keys asdfjkl] [--hold-ms 30]
// Needs DISPLAY.

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include "monotonic_clock.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

namespace {

using sonitap::bench::now_ns;
using sonitap::bench::sleep_until_ns;

}  // namespace

int main(int argc, char** argv) {
  long presses = 300;
  double rate = 10;
  std::string keys = "asdfjkl";
  long hold_ms = 30;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    const char* value = argv[i + 1];
    if (flag == "--presses") presses = std::atol(value);
    else if (flag == "--rate") rate = std::atof(value);
    else if (flag == "--keys") keys = value;
    else if (flag == "--hold-ms") hold_ms = std::atol(value);
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      return 2;
    }
  }
  if (rate <= 0 || keys.empty()) return 2;
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  std::vector<KeyCode> codes;
  for (const char c : keys) {
    const KeyCode code = XKeysymToKeycode(dpy, XStringToKeysym(std::string(1, c).c_str()));
    if (code != 0) codes.push_back(code);
  }
  if (codes.empty()) return 1;

  const std::int64_t period = static_cast<std::int64_t>(1e9 / rate);
  const std::int64_t hold = std::min<std::int64_t>(hold_ms * 1'000'000, period / 2);
  const std::int64_t start = now_ns();
  for (long i = 0; i < presses; ++i) {
    const std::int64_t at = start + i * period;
    sleep_until_ns(at);
    const KeyCode code = codes[static_cast<std::size_t>(i) % codes.size()];
    XTestFakeKeyEvent(dpy, code, True, 0);
    XFlush(dpy);
    sleep_until_ns(at + hold);
    XTestFakeKeyEvent(dpy, code, False, 0);
    XFlush(dpy);
  }
  XSync(dpy, False);
  XCloseDisplay(dpy);
  std::printf("typed %ld presses in %.1f s\n", presses, (now_ns() - start) / 1e9);
  return 0;
}
