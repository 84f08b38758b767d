#pragma once

// What the host hands to a web-view shell back end before running it: the window
// definitions, the page content, the command bridge, the setup hook and the single-instance
// handler. Toolkit-free, like app.hpp.

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "shell/app.hpp"
#include "shell/rendering_path.hpp"
#include "shell/withheld_events.hpp"

namespace sonitap::shell {

struct Rgba {
  std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

struct Size {
  int width = 0, height = 0;
};

// One top-level window, created at start-up and never destroyed before the process ends.
struct WindowDefinition {
  std::string label;
  std::string page;  // relative page address, e.g. "index.html?overlay=mini-keyboard"
  std::string title;
  Size size;
  std::optional<Size> min_size;
  bool centered = false;
  bool fullscreen = false;  // borderless, covering its monitor
  bool resizable = true;
  bool decorations = true;  // native frame and title bar
  bool transparent = false;
  Rgba background;
  bool visible = true;
  bool focus = true;  // takes the focus when shown at start
  bool focusable = true;
  bool always_on_top = false;
  bool skip_taskbar = false;
  std::vector<WithheldEvent> withheld_events;  // host events its page is not sent
};

// The answer to a page's message: a JSON value, or an error text the page receives as the
// message of a rejected promise.
struct Reply {
  bool ok = true;
  std::string text;

  static Reply value(std::string json) { return {true, std::move(json)}; }
  static Reply error(std::string message) { return {false, std::move(message)}; }
  bool operator==(const Reply&) const = default;
};

// A file served to the pages.
struct Asset {
  std::string body;
  std::string_view content_type;
};

// Answers one channel message. Call it exactly once, from any thread.
using Respond = std::function<void(Reply)>;

// A named message channel from pages to native code, besides commands and events: the page
// posts with window.webkit.messageHandlers[name].postMessage(message) and gets a promise of
// the answer. The handler runs on the main thread with the sending window and the message
// (the text itself when the page posted a string, otherwise its JSON); it may answer later
// from another thread. An ok answer reaches the page as the JSON value it holds (key order
// is not kept), an error as a rejection with the text.
struct Channel {
  std::string name;
  std::function<void(App&, Window& sender, std::string_view message, Respond respond)> handler;
};

// Switches for the test build only; the product leaves them all off.
struct DiagnosticOptions {
  bool console_to_stderr = false;  // page console messages are written to stderr
  std::string extra_script;        // injected after the bridge at document start
  std::string instance_key;        // appended to the single-instance key, to keep test runs apart
  std::chrono::milliseconds teardown_hold{0};  // pause between the exit request and the teardown
  std::optional<RenderingPath> rendering_path;  // replaces the host's own choice, to compare both
};

struct Configuration {
  std::string identifier;  // reverse-domain application id; key of the single-instance guard
  std::vector<WindowDefinition> windows;

  // Page content. With `dev_url` set, pages load from there (a development server);
  // otherwise from the shell's local scheme, answered by `assets` for a request path.
  std::string dev_url;
  std::function<std::optional<Asset>(std::string_view request_path)> assets;
  // PNG for the windows and the taskbar, used when the icon theme has no icon named
  // `identifier` (a program run from its build folder).
  std::optional<Asset> icon;

  // A page's invoke(command, args): runs on the main thread with the calling window.
  std::function<Reply(App&, Window& caller, std::string_view command, std::string_view args_json)>
      commands;
  std::vector<Channel> channels;

  // Runs once on the main thread when the event loop is ready and the windows exist. An
  // exception it throws stops the shell with the exception's message as the error.
  std::function<void(App&)> setup;

  // The line a start hands to an instance already running, and whether this start only
  // does that (it never becomes the running instance itself).
  std::string hand_over_message = "activate";
  bool hand_over_only = false;

  // Runs on the running instance when the program is started again, with the later start's
  // message.
  std::function<void(App&, std::string_view message)> on_second_instance;

  // The user picked the entry `item` of the status-area icon's menu. Main thread.
  std::function<void(App&, std::string_view item)> on_status_menu;

  DiagnosticOptions diagnostics;
};

// How a shell run ended: the exit code, or the shell's error when it could not be built,
// started or run.
struct RunResult {
  int exit_code = 0;
  std::optional<std::string> error;
  bool not_running = false;  // a hand-over-only start found no running instance
};

// Runs the shell of this platform on the calling (main) thread until the program exits.
// A second instance hands over to the running one and returns exit code 0 at once.
RunResult run(Configuration configuration);

}  // namespace sonitap::shell
