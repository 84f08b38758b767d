#include "shell/single_instance.hpp"

#include <sys/socket.h>
#include <sys/time.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace sonitap::shell {
namespace {

// A hand-over is one short line; anything longer is cut off.
constexpr std::size_t kMaxMessage = 64;

struct Address {
  sockaddr_un addr{};
  socklen_t length = 0;
};

Address abstract_address(std::string_view key) {
  Address a;
  a.addr.sun_family = AF_UNIX;
  // sun_path[0] stays '\0': the abstract namespace.
  const std::string name = std::string(key) + "-" + std::to_string(getuid());
  const std::size_t n = std::min(name.size(), sizeof(a.addr.sun_path) - 1);
  std::memcpy(a.addr.sun_path + 1, name.data(), n);
  a.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + n);
  return a;
}

bool same_user(int fd) {
  ucred cred{};
  socklen_t size = sizeof cred;
  return getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &size) == 0 && cred.uid == getuid();
}

std::string describe(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

enum class Delivery { Sent, NobodyListens, Failed, OtherUser };

// Connects to the running instance and writes `message` as one line.
Delivery deliver(const Address& address, std::string_view message, std::string* error) {
  const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0) {
    *error = describe("single-instance socket");
    return Delivery::Failed;
  }
  if (connect(client, reinterpret_cast<const sockaddr*>(&address.addr), address.length) != 0) {
    const bool absent = errno == ECONNREFUSED || errno == ENOENT;
    close(client);
    return absent ? Delivery::NobodyListens : Delivery::Failed;
  }
  // The name is not protected by file permissions, so make sure it is our own user's
  // instance before giving up our start to it.
  if (!same_user(client)) {
    close(client);
    return Delivery::OtherUser;
  }
  const std::string line = std::string(message.substr(0, kMaxMessage - 1)) + "\n";
  const bool sent = send(client, line.data(), line.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(line.size());
  close(client);
  return sent ? Delivery::Sent : Delivery::Failed;
}

constexpr char kOtherUser[] = "the single-instance name is held by another user's process";

}  // namespace

std::variant<SingleInstance, SingleInstance::HandedOver, SingleInstance::Error>
SingleInstance::acquire(std::string_view key, std::string_view message) {
  const Address address = abstract_address(key);
  // A running instance that is just exiting may hold the name for a moment after refusing
  // connections; a few attempts ride that out.
  for (int attempt = 0; attempt < 20; ++attempt) {
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (server < 0) return Error{describe("single-instance socket")};
    if (bind(server, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0) {
      if (listen(server, 8) != 0) {
        Error error{describe("single-instance listen")};
        close(server);
        return error;
      }
      return SingleInstance(server);
    }
    const int bind_errno = errno;
    close(server);
    if (bind_errno != EADDRINUSE) {
      errno = bind_errno;
      return Error{describe("single-instance bind")};
    }

    std::string error;
    switch (deliver(address, message, &error)) {
      case Delivery::Sent:
        return HandedOver{};
      case Delivery::OtherUser:
        return Error{kOtherUser};
      case Delivery::NobodyListens:
      case Delivery::Failed:
        if (!error.empty()) return Error{error};
        break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return Error{"another instance holds the single-instance name but does not answer"};
}

SingleInstance::~SingleInstance() {
  if (fd_ >= 0) close(fd_);
}

void SingleInstance::release() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

std::variant<SingleInstance::HandedOver, SingleInstance::NotRunning, SingleInstance::Error>
SingleInstance::send_to_running(std::string_view key, std::string_view message) {
  const Address address = abstract_address(key);
  std::string error;
  for (int attempt = 0; attempt < 3; ++attempt) {
    switch (deliver(address, message, &error)) {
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

std::optional<std::string> SingleInstance::accept_hand_over() {
  if (fd_ < 0) return std::nullopt;
  const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return std::nullopt;
  if (!same_user(peer)) {
    close(peer);
    return std::nullopt;
  }
  // The later start writes its line right after connecting; a start that never writes
  // (an older program) counts as a plain start after a short wait.
  const timeval wait{0, 200'000};
  setsockopt(peer, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  std::string message;
  char buffer[kMaxMessage];
  while (message.size() < kMaxMessage && message.find('\n') == std::string::npos) {
    const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    message.append(buffer, static_cast<std::size_t>(n));
  }
  close(peer);
  if (const auto end = message.find('\n'); end != std::string::npos) message.resize(end);
  return message;
}

}  // namespace sonitap::shell
