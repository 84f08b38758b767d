// What a later start sends the running instance over the single-instance socket: the bytes are
// written by a client as they come and read by the running instance's reader on the main loop,
// then a known line from a second client; every line heard is read as the host reads it.

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "command_line.hpp"
#include "scratch_folder.hpp"
#include "shell/hand_over_reader.hpp"
#include "shell/single_instance.hpp"

namespace {

using sonitap::shell::HandOverReader;
using sonitap::shell::SingleInstance;

constexpr std::string_view kLast = "last";

struct Running {
  SingleInstance::Place place{sonitap::fuzz::scratch_folder(), "instance"};
  std::variant<SingleInstance, SingleInstance::HandedOver, SingleInstance::Error> guard = SingleInstance::acquire(place);
  HandOverReader reader;
  std::vector<std::string> heard;

  Running() {
    if (!std::holds_alternative<SingleInstance>(guard)) std::abort();
    reader.start(std::get<SingleInstance>(guard).fd(), [this](std::string line) { heard.push_back(std::move(line)); });
  }
};

void send_as_a_later_start(const std::string& socket, const std::uint8_t* data, std::size_t size) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socket.c_str(), socket.size() + 1);
  const int client = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) std::abort();
  if (size > 0 && send(client, data, size, MSG_NOSIGNAL) < 0) std::abort();
  close(client);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 4096) return -1;  // one socket buffer: the client never waits
  static Running running;
  const std::string socket = (running.place.folder / (running.place.key + ".socket")).string();
  running.heard.clear();
  send_as_a_later_start(socket, data, size);
  const std::string last = std::string(kLast) + "\n";
  send_as_a_later_start(socket, reinterpret_cast<const std::uint8_t*>(last.data()), last.size());
  // Both connections end with the client's close: the reader must be done with them soon.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  const auto heard_last = [] {
    for (const std::string& line : running.heard)
      if (line == kLast) return true;
    return false;
  };
  while (!heard_last() || running.reader.open_connections() > 0) {
    if (std::chrono::steady_clock::now() > give_up) std::abort();
    g_main_context_iteration(nullptr, FALSE);
  }
  for (const std::string& line : running.heard) {
    if (line.size() >= sonitap::shell::kMaxHandOver || line.find('\n') != std::string::npos) std::abort();
    sonitap::read_hand_over(line);
  }
  return 0;
}
