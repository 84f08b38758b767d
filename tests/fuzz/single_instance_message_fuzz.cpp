// What a later start sends the running instance over the single-instance socket: the bytes
// are written by a client as they come, read by the running instance, and the message read
// as the host reads it.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <variant>

#include "command_line.hpp"
#include "shell/single_instance.hpp"

namespace {

using sonitap::shell::SingleInstance;

SingleInstance& running_instance() {
  static auto acquired = SingleInstance::acquire("sonitap-fuzz-" + std::to_string(getpid()));
  if (!std::holds_alternative<SingleInstance>(acquired)) std::abort();
  return std::get<SingleInstance>(acquired);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;  // one socket buffer: the client never waits
  SingleInstance& instance = running_instance();
  sockaddr_un address{};
  socklen_t length = sizeof address;
  if (getsockname(instance.fd(), reinterpret_cast<sockaddr*>(&address), &length) != 0) std::abort();
  const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (client < 0 || connect(client, reinterpret_cast<const sockaddr*>(&address), length) != 0) std::abort();
  if (size > 0 && send(client, data, size, MSG_NOSIGNAL) != static_cast<ssize_t>(size)) std::abort();
  close(client);
  const auto message = instance.accept_hand_over();
  if (!message) std::abort();  // our own user
  sonitap::read_hand_over(*message);
  return 0;
}
