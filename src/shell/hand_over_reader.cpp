#include "shell/hand_over_reader.hpp"

#include <glib-unix.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "shell/single_instance.hpp"

namespace sonitap::shell {
namespace {

// Work done per wake-up is bounded too: the rest waits for the next turn of the loop.
constexpr int kAcceptsPerWake = 32;

}  // namespace

void HandOverReader::start(int listening_fd, OnMessage on_message, Limits limits) {
  stop();
  on_message_ = std::move(on_message);
  limits_ = limits;
  listening_fd_ = listening_fd;
  if (listening_fd_ >= 0) listening_watch_ = g_unix_fd_add(listening_fd_, G_IO_IN, on_incoming, this);
}

void HandOverReader::stop() {
  if (listening_watch_ != 0) g_source_remove(listening_watch_);
  listening_watch_ = 0;
  listening_fd_ = -1;
  while (!connections_.empty()) drop(&connections_.front());
}

gboolean HandOverReader::on_incoming(gint, GIOCondition, gpointer self) {
  static_cast<HandOverReader*>(self)->accept_waiting();
  return G_SOURCE_CONTINUE;
}

void HandOverReader::accept_waiting() {
  for (int i = 0; i < kAcceptsPerWake; ++i) {
    const int fd = accept4(listening_fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      return;  // EAGAIN: none left; anything else: try again at the next wake-up
    }
    // The folder already keeps other users out; this also covers a socket file passed on.
    if (!peer_is_same_user(fd)) {
      close(fd);
      continue;
    }
    add(fd);
  }
}

void HandOverReader::add(int fd) {
  // The newest connection is the likeliest real start; the oldest has waited longest.
  if (limits_.max_connections == 0) {
    close(fd);
    return;
  }
  while (connections_.size() >= limits_.max_connections) drop(&connections_.front());
  Connection& c = connections_.emplace_back();
  c.reader = this;
  c.fd = fd;
  c.watch = g_unix_fd_add(fd, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), on_readable, &c);
  c.deadline = g_timeout_add(static_cast<guint>(limits_.deadline.count()), on_deadline, &c);
}

void HandOverReader::drop(Connection* connection) {
  if (connection->watch != 0) g_source_remove(connection->watch);
  if (connection->deadline != 0) g_source_remove(connection->deadline);
  close(connection->fd);
  connections_.remove_if([connection](const Connection& c) { return &c == connection; });
}

gboolean HandOverReader::on_deadline(gpointer connection) {
  auto* c = static_cast<Connection*>(connection);
  c->deadline = 0;  // this source ends by returning
  c->reader->drop(c);
  return G_SOURCE_REMOVE;
}

gboolean HandOverReader::on_readable(gint, GIOCondition, gpointer connection) {
  auto* c = static_cast<Connection*>(connection);
  HandOverReader* reader = c->reader;
  char buffer[kMaxHandOver];
  const ssize_t n = recv(c->fd, buffer, kMaxHandOver - c->text.size(), MSG_DONTWAIT);
  if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return G_SOURCE_CONTINUE;
  if (n > 0) c->text.append(buffer, static_cast<std::size_t>(n));
  const auto end = c->text.find('\n');
  if (n > 0 && end == std::string::npos && c->text.size() < kMaxHandOver) return G_SOURCE_CONTINUE;

  // A whole line, or a connection that ended or overflowed without one: done either way.
  std::string message = end == std::string::npos ? std::string() : c->text.substr(0, end);
  c->watch = 0;  // this source ends by returning
  reader->drop(c);
  if (end != std::string::npos) {
    // The handler may stop this reader; it runs on its own copy.
    const OnMessage on_message = reader->on_message_;
    if (on_message) on_message(std::move(message));
  }
  return G_SOURCE_REMOVE;
}

}  // namespace sonitap::shell
