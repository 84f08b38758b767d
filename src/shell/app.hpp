#pragma once

// The neutral web-view shell interface the host code is written against. Back ends
// (src/shell/gtk/, a fake for tests, later a Windows one) implement it; no toolkit type
// appears here.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sonitap::shell {

inline constexpr std::string_view kMainWindow = "main";
inline constexpr std::string_view kOverlayWindow = "mini-keyboard-overlay";

// One top-level window. Operations report success as a bool, queries answer nothing when
// they fail; callers in the host ignore failures by design. Main thread only.
class Window {
 public:
  virtual ~Window() = default;
  virtual std::string_view label() const = 0;

  virtual bool show() = 0;
  virtual bool hide() = 0;
  virtual bool minimize() = 0;
  virtual bool unminimize() = 0;
  virtual bool maximize() = 0;
  virtual bool unmaximize() = 0;
  virtual bool set_focus() = 0;
  virtual std::optional<bool> is_visible() const = 0;
  virtual std::optional<bool> is_maximized() const = 0;

  virtual bool set_ignore_cursor_events(bool ignore) = 0;
  virtual bool set_focusable(bool focusable) = 0;
  virtual bool set_skip_taskbar(bool skip) = 0;
  virtual bool set_shadow(bool shadow) = 0;
  virtual bool set_title(std::string_view title) = 0;

  // Every close request the user or another program makes for this window is vetoed and
  // handed to `handler` instead; the window itself is never destroyed by one.
  virtual void set_close_handler(std::function<void()> handler) = 0;
};

// The application handle: windows by label, the event channel and the exit request.
class App {
 public:
  virtual ~App() = default;

  // The window with this label, or nullptr. Main thread only.
  virtual Window* window(std::string_view label) = 0;

  // Delivers `event` with the JSON object `payload` to every page and native listener.
  // Callable from any thread: off the main thread it only hands the message to the main
  // loop and returns, without a lock and without waiting. `event` must be a string with
  // static storage (an event name literal). Returns false when the shell refuses it.
  virtual bool emit(std::string_view event, std::string payload) = 0;

  // Asks the event loop to end the process with `code`.
  virtual void exit(int code) = 0;

  // Native listeners: `handler` gets the JSON payload of every emission of `event` (from the
  // host or from a page), on the main thread. Returns the listener id for unlisten().
  using EventHandler = std::function<void(std::string_view payload)>;
  virtual std::uint64_t listen(std::string_view event, EventHandler handler) = 0;
  virtual void unlisten(std::uint64_t id) = 0;
};

}  // namespace sonitap::shell
