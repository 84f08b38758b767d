#include "desktop/x11_windows.hpp"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <memory>
#include <string>
#include <thread>
#include <tuple>

namespace sonitap::desktop {
namespace {

struct CloseDisplay {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, CloseDisplay>;

struct Atoms {
  Atom active_window, client_list, wm_state, full_screen, net_wm_name, utf8_string;
  explicit Atoms(Display* d)
      : active_window(XInternAtom(d, "_NET_ACTIVE_WINDOW", False)),
        client_list(XInternAtom(d, "_NET_CLIENT_LIST", False)),
        wm_state(XInternAtom(d, "_NET_WM_STATE", False)),
        full_screen(XInternAtom(d, "_NET_WM_STATE_FULLSCREEN", False)),
        net_wm_name(XInternAtom(d, "_NET_WM_NAME", False)),
        utf8_string(XInternAtom(d, "UTF8_STRING", False)) {}
};

// A property as a list of 32-bit items (windows or atoms); empty when absent or on error
// (a window that went away meanwhile, whose error the toolkit's handler ignores for
// connections that are not its own).
std::vector<unsigned long> long_list(Display* d, Window window, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::vector<unsigned long> items;
  if (XGetWindowProperty(d, window, property, 0, 4096, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 32) {
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    items.assign(values, values + count);
  }
  if (data) XFree(data);
  return items;
}

std::string text_property(Display* d, Window window, Atom property, Atom type) {
  Atom actual = None;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  std::string text;
  if (XGetWindowProperty(d, window, property, 0, 1024, False, type, &actual, &format, &count, &after, &data) ==
          Success &&
      data != nullptr && format == 8)
    text.assign(reinterpret_cast<const char*>(data), count);
  if (data) XFree(data);
  return text;
}

std::pair<std::string, std::string> wm_class(Display* d, Window window) {
  XClassHint hint{};
  if (!XGetClassHint(d, window, &hint)) return {};
  std::pair<std::string, std::string> parts{hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
  if (hint.res_name) XFree(hint.res_name);
  if (hint.res_class) XFree(hint.res_class);
  return parts;
}

std::string window_title(Display* d, const Atoms& atoms, Window window) {
  std::string title = text_property(d, window, atoms.net_wm_name, atoms.utf8_string);
  return title.empty() ? text_property(d, window, XA_WM_NAME, XA_STRING) : title;
}

Window active_window(Display* d, const Atoms& atoms) {
  const auto items = long_list(d, DefaultRootWindow(d), atoms.active_window, XA_WINDOW);
  return items.empty() ? None : items.front();
}

FocusFacts focus_facts(Display* d, const Atoms& atoms, Window window) {
  FocusFacts facts;
  if (window == None) return facts;
  facts.window = window;
  const auto states = long_list(d, window, atoms.wm_state, XA_ATOM);
  facts.full_screen = std::find(states.begin(), states.end(), atoms.full_screen) != states.end();
  std::tie(facts.app_instance, facts.app_class) = wm_class(d, window);
  return facts;
}

}  // namespace

std::vector<RunningApp> running_apps(std::string_view own_class) {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return {};
  Display* d = display.get();
  const Atoms atoms(d);
  std::vector<RunningApp> apps;
  for (const unsigned long window : long_list(d, DefaultRootWindow(d), atoms.client_list, XA_WINDOW)) {
    auto [instance, app_class] = wm_class(d, window);
    if (app_class.empty()) app_class = instance;
    if (app_class.empty() || app_class == own_class) continue;
    // Captured by name: clang 15 cannot capture a structured binding.
    const auto known = std::find_if(apps.begin(), apps.end(), [&, &app_class = app_class](const RunningApp& a) {
      return a.app_class == app_class;
    });
    if (known != apps.end()) continue;
    apps.push_back({app_class, window_title(d, atoms, window)});
  }
  std::sort(apps.begin(), apps.end(), [](const RunningApp& a, const RunningApp& b) { return a.app_class < b.app_class; });
  return apps;
}

bool watch_focus(std::function<void(FocusFacts)> report) {
  DisplayHandle display(XOpenDisplay(nullptr));
  if (!display) return false;
  std::thread([display = std::move(display), report = std::move(report)] {
    Display* d = display.get();
    const Atoms atoms(d);
    XSelectInput(d, DefaultRootWindow(d), PropertyChangeMask);
    Window watched = None;
    FocusFacts last;
    bool first = true;
    while (true) {
      const Window now = active_window(d, atoms);
      if (now != watched) {
        if (watched != None) XSelectInput(d, watched, NoEventMask);
        if (now != None) XSelectInput(d, now, PropertyChangeMask);
        watched = now;
      }
      FocusFacts facts = focus_facts(d, atoms, now);
      if (first || facts != last) {
        report(facts);
        last = std::move(facts);
        first = false;
      }
      // Every property change of the root or the focused window is a reason to look again;
      // a burst of them is looked at once.
      XEvent event;
      XNextEvent(d, &event);
      while (XPending(d) > 0) XNextEvent(d, &event);
    }
  }).detach();
  return true;
}

}  // namespace sonitap::desktop
