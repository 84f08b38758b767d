#pragma once

// The one way onto the main thread: emitted events and tasks from any thread go through a
// lock-free queue, and an eventfd wakes the main loop to drain it.

#include <atomic>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "shell/event_queue.hpp"

namespace sonitap::shell {

class MainThreadQueue {
 public:
  using Deliver = std::function<void(std::string_view event, std::string_view payload)>;

  // Construct on the main thread: it becomes the thread the queue hands work to.
  MainThreadQueue() : main_thread_(std::this_thread::get_id()) {}
  MainThreadQueue(const MainThreadQueue&) = delete;
  MainThreadQueue& operator=(const MainThreadQueue&) = delete;

  // Attaches the queue to the main loop; `deliver` receives every queued event there.
  std::optional<std::string> start(Deliver deliver);

  bool on_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Any thread but the main one; false before start(). Only hands the event over.
  bool emit(std::string_view event, std::string payload);

  // Runs `task` on the main thread: at once when already there, otherwise from the main loop.
  bool post(std::function<void()> task);

 private:
  bool push(QueuedEvent* node);
  void drain();
  static int on_wake(int fd, unsigned condition, void* self);

  std::thread::id main_thread_;
  Deliver deliver_;
  EventQueue queue_;
  int wake_fd_ = -1;
  std::atomic<bool> wake_pending_{false};
};

}  // namespace sonitap::shell
