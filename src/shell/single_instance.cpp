#include "shell/single_instance.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace sonitap::shell {
namespace {

constexpr char kHandOverMessage[] = "activate\n";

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

}  // namespace

std::variant<SingleInstance, SingleInstance::HandedOver, SingleInstance::Error>
SingleInstance::acquire(std::string_view key) {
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

    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (client < 0) return Error{describe("single-instance socket")};
    if (connect(client, reinterpret_cast<const sockaddr*>(&address.addr), address.length) == 0) {
      // The name is not protected by file permissions, so make sure it is our own user's
      // instance before giving up our start to it.
      if (!same_user(client)) {
        close(client);
        return Error{"the single-instance name is held by another user's process"};
      }
      const bool sent =
          send(client, kHandOverMessage, sizeof kHandOverMessage - 1, MSG_NOSIGNAL) > 0;
      close(client);
      if (sent) return HandedOver{};
    } else {
      close(client);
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

bool SingleInstance::accept_hand_over() {
  if (fd_ < 0) return false;
  const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (peer < 0) return false;
  const bool ok = same_user(peer);
  close(peer);
  return ok;
}

}  // namespace sonitap::shell
