#include "windows/core_app.hpp"

#include <utility>

namespace sonitap::windows {

CoreApp::CoreApp() : main_thread_(GetCurrentThreadId()) {
  // Makes sure the thread has a message queue before anyone posts to it.
  MSG message;
  PeekMessageW(&message, nullptr, WM_USER, WM_USER, PM_NOREMOVE);
}

void CoreApp::exit(int code) { PostThreadMessageW(main_thread_, WM_QUIT, static_cast<WPARAM>(code), 0); }

bool CoreApp::post(std::function<void()> task) {
  if (GetCurrentThreadId() == main_thread_) {
    task();
    return true;
  }
  {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
  }
  return PostThreadMessageW(main_thread_, kRunTasks, 0, 0) != 0;
}

int CoreApp::run() {
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    if (message.hwnd == nullptr && message.message == kRunTasks) {
      std::deque<std::function<void()>> tasks;
      {
        std::lock_guard lock(mutex_);
        tasks.swap(tasks_);
      }
      for (auto& task : tasks) task();
      continue;
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return static_cast<int>(message.wParam);
}

}  // namespace sonitap::windows
