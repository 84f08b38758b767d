#pragma once

// The application handle of sonitap-core.exe: no windows and no pages, the main thread's
// Windows message loop for posted work and the exit request.

#include <windows.h>

#include <deque>
#include <functional>
#include <mutex>

#include "shell/app.hpp"

namespace sonitap::windows {

class CoreApp final : public shell::App {
 public:
  CoreApp();  // on the main thread

  shell::Window* window(std::string_view) override { return nullptr; }
  // No page listens: nothing is delivered, and nothing is queued either.
  bool emit(std::string_view, std::string) override { return false; }
  void exit(int code) override;
  bool post(std::function<void()> task) override;
  void set_status_icon(const shell::StatusIconState&) override {}

  // Runs the message loop (posted work, the hand-over window) until exit(); its code.
  int run();

 private:
  static constexpr UINT kRunTasks = WM_APP + 1;
  DWORD main_thread_;
  std::mutex mutex_;
  std::deque<std::function<void()>> tasks_;
};

}  // namespace sonitap::windows
