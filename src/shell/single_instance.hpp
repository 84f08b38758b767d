#pragma once

// One running instance per user and application id, without a D-Bus session. The running
// instance holds a lock file and listens on a Unix socket beside it, both in a folder only
// this user can reach (private_folder.hpp), so no other user can connect to it or hold its
// name first. A later start finds the lock taken, connects instead and hands over one line.
// The kernel drops the lock with the process: a start after a crash takes the lock, removes
// the socket file left behind and listens again.

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <variant>

namespace sonitap::shell {

// A hand-over is one short line of at most this many bytes with its line end; a start cuts
// a longer one, and the running instance drops whatever is longer.
inline constexpr std::size_t kMaxHandOver = 64;

class SingleInstance {
 public:
  struct HandedOver {};  // another instance runs and was given the message
  struct NotRunning {};  // no instance runs (only from send_to_running)
  struct Error {
    std::string message;
  };
  // Where the guard named `key` lives: `folder`/`key`.lock and `folder`/`key`.socket.
  struct Place {
    std::filesystem::path folder;
    std::string key;
  };

  // The place of the guard `key` of the program `name`: the first private folder that can be
  // made and leaves the socket's path short enough for a Unix socket address.
  static std::variant<Place, Error> place(std::string_view name, std::string_view key);

  // Becomes the running instance (the guard) or hands `message` (one short line) over to
  // the one already running.
  static std::variant<SingleInstance, HandedOver, Error> acquire(const Place& place,
                                                                 std::string_view message = "activate");

  // Hands `message` to the running instance without ever becoming one.
  static std::variant<HandedOver, NotRunning, Error> send_to_running(const Place& place,
                                                                   std::string_view message);

  SingleInstance(SingleInstance&& other) noexcept
      : fd_(other.fd_), lock_fd_(other.lock_fd_), socket_path_(std::move(other.socket_path_)) {
    other.fd_ = other.lock_fd_ = -1;
  }
  SingleInstance& operator=(SingleInstance&&) = delete;
  ~SingleInstance() { release(); }

  // The listening socket (non-blocking), readable when a later start connects; its
  // connections are read by a HandOverReader.
  int fd() const { return fd_; }

  // Gives the guard up at once (socket file removed, lock dropped), so that a start from now
  // on becomes the running instance instead of handing over to this one.
  void release();

 private:
  SingleInstance(int fd, int lock_fd, std::filesystem::path socket_path)
      : fd_(fd), lock_fd_(lock_fd), socket_path_(std::move(socket_path)) {}
  int fd_ = -1;
  int lock_fd_ = -1;
  std::filesystem::path socket_path_;
};

// Whether the process at the other end of the connected socket `fd` runs as this user.
bool peer_is_same_user(int fd);

}  // namespace sonitap::shell
