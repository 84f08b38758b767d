#pragma once

// One running instance per user and application id, without a D-Bus session: the running
// instance listens on a Linux abstract-namespace Unix socket named after the id and the
// user id. A later start cannot bind the name, connects instead and hands over. Abstract
// names vanish with the process, so a crashed instance leaves nothing stale behind.

#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace sonitap::shell {

class SingleInstance {
 public:
  struct HandedOver {};  // another instance runs and was given the message
  struct NotRunning {};  // no instance runs (only from send_to_running)
  struct Error {
    std::string message;
  };

  // Becomes the running instance (the guard) or hands `message` (one short line) over to
  // the one already running.
  static std::variant<SingleInstance, HandedOver, Error> acquire(std::string_view key,
                                                                 std::string_view message = "activate");

  // Hands `message` to the running instance without ever becoming one.
  static std::variant<HandedOver, NotRunning, Error> send_to_running(std::string_view key,
                                                                   std::string_view message);

  SingleInstance(SingleInstance&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  SingleInstance& operator=(SingleInstance&&) = delete;
  ~SingleInstance();

  // The listening socket, readable when a later start connects.
  int fd() const { return fd_; }

  // Takes one pending hand-over and reads its message. Empty when it did not come from a
  // process of the same user, which is the only kind the caller should act on.
  std::optional<std::string> accept_hand_over();

  // Gives the name up at once, so that a start from now on becomes the running instance
  // instead of handing over to this one.
  void release();

 private:
  explicit SingleInstance(int fd) : fd_(fd) {}
  int fd_ = -1;
};

}  // namespace sonitap::shell
