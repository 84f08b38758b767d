#pragma once

// What a window and its page bridge need of the application that owns them. The windows
// know the application only through this, so the two do not depend on each other.

#include <webkit2/webkit2.h>

#include <string_view>

#include "shell/gtk/main_thread_queue.hpp"
#include "shell/rendering_path.hpp"
#include "shell/shell.hpp"

namespace sonitap::shell {

class WindowHost {
 public:
  // The application as the host's code sees it (channel handlers get it).
  virtual App& app() = 0;
  virtual const Configuration& config() const = 0;
  virtual WebKitWebContext* context() const = 0;
  // How a web view draws, from the machine's graphics.
  virtual RenderingPath rendering_path(bool transparent_window) const = 0;
  virtual MainThreadQueue& main_thread() = 0;
  // Main thread: an event a page emitted, to every page in window order.
  virtual void deliver(std::string_view event, std::string_view payload) = 0;
  virtual Reply run_command(Window& caller, std::string_view command, std::string_view args) = 0;

 protected:
  ~WindowHost() = default;
};

}  // namespace sonitap::shell
