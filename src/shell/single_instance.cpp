#include "shell/single_instance.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "shell/private_folder.hpp"

namespace sonitap::shell {
namespace {

std::filesystem::path socket_path(const SingleInstance::Place& place) { return place.folder / (place.key + ".socket"); }
std::filesystem::path lock_path(const SingleInstance::Place& place) { return place.folder / (place.key + ".lock"); }

bool fits_address(const std::filesystem::path& path) { return path.native().size() < sizeof(sockaddr_un{}.sun_path); }

sockaddr_un address_of(const std::filesystem::path& path) {
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.c_str(), path.native().size());  // fits: checked by place()
  return a;
}

std::string describe(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

enum class Delivery { Sent, NobodyListens, Failed, OtherUser };

// Connects to the running instance and writes `message` as one line.
Delivery deliver(const SingleInstance::Place& place, std::string_view message, std::string* error) {
  const std::filesystem::path path = socket_path(place);
  if (!fits_address(path)) {
    *error = "the single-instance path is too long: " + path.string();
    return Delivery::Failed;
  }
  const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) {
    *error = describe("single-instance socket");
    return Delivery::Failed;
  }
  // A running instance too busy to accept must not hold this start forever.
  const timeval wait{1, 0};
  setsockopt(client, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
  const sockaddr_un address = address_of(path);
  if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    const bool absent = errno == ECONNREFUSED || errno == ENOENT;
    close(client);
    return absent ? Delivery::NobodyListens : Delivery::Failed;
  }
  if (!peer_is_same_user(client)) {
    close(client);
    return Delivery::OtherUser;
  }
  const std::string line = std::string(message.substr(0, kMaxHandOver - 1)) + "\n";
  const bool sent = send(client, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  close(client);
  return sent ? Delivery::Sent : Delivery::Failed;
}

constexpr char kOtherUser[] = "the single-instance socket belongs to another user's process";

// Listens on `path`; the caller holds the lock, so a file there is left by a crash.
std::variant<int, std::string> listen_at(const std::filesystem::path& path) {
  if (unlink(path.c_str()) != 0 && errno != ENOENT) return describe("single-instance socket file");
  const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (server < 0) return describe("single-instance socket");
  const sockaddr_un address = address_of(path);
  if (bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || listen(server, 64) != 0) {
    std::string error = describe("single-instance listen");
    close(server);
    return error;
  }
  return server;
}

}  // namespace

bool peer_is_same_user(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == getuid();
}

std::variant<SingleInstance::Place, SingleInstance::Error> SingleInstance::place(std::string_view name,
                                                                                 std::string_view key) {
  std::string last_error = "no folder for the single-instance socket";
  for (const std::filesystem::path& candidate : private_folder_candidates(name)) {
    Place place{candidate, std::string(key)};
    if (!fits_address(socket_path(place))) {
      last_error = "the single-instance path is too long: " + socket_path(place).string();
      continue;
    }
    auto made = make_private_folder(candidate);
    if (auto* error = std::get_if<std::string>(&made)) {
      last_error = *error;
      continue;
    }
    return place;
  }
  return Error{last_error};
}

std::variant<SingleInstance, SingleInstance::HandedOver, SingleInstance::Error> SingleInstance::acquire(
    const Place& place, std::string_view message) {
  const std::filesystem::path path = socket_path(place);
  if (!fits_address(path)) return Error{"the single-instance path is too long: " + path.string()};
  const int lock = open(lock_path(place).c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (lock < 0) return Error{describe("single-instance lock")};
  // A running instance that is just starting or ending may hold the lock for a moment
  // without listening; a few attempts ride that out.
  for (int attempt = 0; attempt < 20; ++attempt) {
    if (flock(lock, LOCK_EX | LOCK_NB) == 0) {
      auto listening = listen_at(path);
      if (auto* error = std::get_if<std::string>(&listening)) {
        close(lock);
        return Error{*error};
      }
      return SingleInstance(std::get<int>(listening), lock, path);
    }
    if (errno != EWOULDBLOCK && errno != EINTR) {
      Error error{describe("single-instance lock")};
      close(lock);
      return error;
    }
    std::string error;
    const Delivery delivery = deliver(place, message, &error);
    if (delivery == Delivery::Sent) {
      close(lock);
      return HandedOver{};
    }
    if (delivery == Delivery::OtherUser || !error.empty()) {
      close(lock);
      return Error{delivery == Delivery::OtherUser ? kOtherUser : error};
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  close(lock);
  return Error{"another instance holds the single-instance lock but does not answer"};
}

void SingleInstance::release() {
  if (fd_ >= 0) {
    close(fd_);
    unlink(socket_path_.c_str());  // ours: the lock is still held
  }
  if (lock_fd_ >= 0) close(lock_fd_);
  fd_ = lock_fd_ = -1;
}

std::variant<SingleInstance::HandedOver, SingleInstance::NotRunning, SingleInstance::Error>
SingleInstance::send_to_running(const Place& place, std::string_view message) {
  std::string error;
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (deliver(place, message, &error)) {
      case Delivery::Sent:
        return HandedOver{};
      case Delivery::NobodyListens:
        return NotRunning{};
      case Delivery::OtherUser:
        return Error{kOtherUser};
      case Delivery::Failed:
        if (!error.empty()) return Error{error};
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Error{"the running instance does not answer"};
}

}  // namespace sonitap::shell
