#pragma once

// The neutral web-view shell interface the host code is written against. Back ends
// (src/shell/gtk/, a fake for tests, later a Windows one) implement it; no toolkit type
// appears here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonitap::shell {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kOverlayWindow = "mini-keyboard-overlay";

// A rectangle on the desktop, in its pixels.
struct Rect {
  int x = 0, y = 0, width = 0, height = 0;
  bool operator==(const Rect&) const = default;
};

// One top-level window. Operations are requests the window manager may refuse; nobody
// waits for their outcome. Queries answer nothing when they fail. Main thread only.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;

  virtual void show() = 0;
  virtual void hide() = 0;
  virtual void minimize() = 0;
  virtual void unminimize() = 0;
  virtual void maximize() = 0;
  virtual void unmaximize() = 0;
  virtual void set_focus() = 0;
  virtual std::optional<bool> is_visible() const = 0;
  virtual std::optional<bool> is_maximized() const = 0;

  virtual void set_ignore_cursor_events(bool ignore) = 0;
  virtual void set_focusable(bool focusable) = 0;
  virtual void set_skip_taskbar(bool skip) = 0;
  virtual void set_shadow(bool shadow) = 0;
  virtual void set_title(std::string_view title) = 0;

  // Moves the window's top-left corner to (x, y) on the desktop. Requests coming faster
  // than the screen refreshes are merged: the latest is applied, at most once a frame.
  virtual void move_to(int x, int y) = 0;
  // The desktop rectangle of the monitor showing (x, y), or of the nearest one.
  virtual std::optional<Rect> monitor_at(int x, int y) const = 0;

  // Every close request the user or another program makes for this window is vetoed and
  // handed to `handler` instead; the window itself is never destroyed by one.
  virtual void set_close_handler(std::function<void()> handler) = 0;
};

// One entry of the menu of the status-area icon.
struct StatusMenuItem {
  enum class Kind { Action, Check, Radio, Separator, Heading };
  Kind kind = Kind::Action;
  std::string id;  // handed back when the user picks the entry
  std::string label;
  bool checked = false;  // Check and Radio
  bool operator==(const StatusMenuItem&) const = default;
};

// The status-area icon: its title (the tooltip in most status areas) and its menu.
struct StatusIconState {
  std::string title;
  std::vector<StatusMenuItem> items;
  bool operator==(const StatusIconState&) const = default;
};

// The application handle: windows by label, the event channel to the pages, the status-area
// icon, work for the main thread and the exit request.
class App {
 public:
  virtual ~App() = default;

  // The window with this label, or nullptr. Main thread only.
  virtual Window* window(std::string_view label) = 0;

  // Delivers `event` with the JSON object `payload` to every page.
  // Callable from any thread: off the main thread it only hands the message to the main
  // loop and returns, without a lock and without waiting. `event` must be a string with
  // static storage (an event name literal). Returns false when the shell refuses it.
  virtual bool emit(std::string_view event, std::string payload) = 0;

  // Asks the event loop to end the process with `code`.
  virtual void exit(int code) = 0;

  // Runs `task` on the main thread: at once when called there, otherwise from the main
  // loop. Callable from any thread; false when the shell refuses it.
  virtual bool post(std::function<void()> task) = 0;

  // Shows the status-area icon as `state` (from the first call on). Where the desktop has
  // no status area, nothing shows and nothing fails. Main thread only.
  virtual void set_status_icon(const StatusIconState& state) = 0;
};

}  // namespace sonitap::shell
