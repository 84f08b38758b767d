#pragma once

// One running instance per user session on Windows: the running instance holds a named
// mutex and a message-only window, both named after the key. A later start finds the mutex
// taken, hands its message (one short line) to that window with WM_COPYDATA and ends. The
// system releases both with the process, so a crashed instance leaves nothing behind.

#include <functional>
#include <string>
#include <string_view>
#include <variant>

namespace sonitap::shell::windows {

class NamedMutexInstance {
 public:
  struct HandedOver {};  // another instance runs and was given the message
  struct NotRunning {};  // no instance runs (only from send_to_running)
  struct Error {
    std::string message;
  };
  // Called on the thread that acquired, from its message loop, for every hand-over.
  using HandOverFn = std::function<void(std::string message)>;

  // Becomes the running instance or hands `message` over to the one already running. The
  // calling thread must run a message loop for hand-overs to arrive.
  static std::variant<NamedMutexInstance, HandedOver, Error> acquire(std::wstring_view key, std::string_view message,
                                                                     HandOverFn on_hand_over);
  // Hands `message` to the running instance without ever becoming one.
  static std::variant<HandedOver, NotRunning, Error> send_to_running(std::wstring_view key,
                                                                     std::string_view message);

  NamedMutexInstance(NamedMutexInstance&& other) noexcept;
  NamedMutexInstance& operator=(NamedMutexInstance&&) = delete;
  ~NamedMutexInstance();

 private:
  struct Receiver;
  NamedMutexInstance(void* mutex, Receiver* receiver) : mutex_(mutex), receiver_(receiver) {}
  void* mutex_ = nullptr;  // HANDLE
  Receiver* receiver_ = nullptr;
};

}  // namespace sonitap::shell::windows
