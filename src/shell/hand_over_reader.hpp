#pragma once

// Reads the lines later starts hand to the running instance, on the main loop without ever
// waiting there: the listening socket and each connection are watched by the loop and read
// only when bytes are there. A connection gets a deadline and at most kMaxHandOver bytes;
// one that stays silent, trickles, sends too much or closes without a line is dropped
// without a message, and past `max_connections` open ones the oldest is dropped for the new,
// so no client, nor many of them, can stall the loop or shut real starts out.

#include <glib.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <list>
#include <string>

namespace sonitap::shell {

class HandOverReader {
 public:
  struct Limits {
    std::chrono::milliseconds deadline{1000};  // from connecting to the end of the line
    std::size_t max_connections = 16;
  };
  using OnMessage = std::function<void(std::string message)>;

  HandOverReader() = default;
  HandOverReader(const HandOverReader&) = delete;
  HandOverReader& operator=(const HandOverReader&) = delete;
  ~HandOverReader() { stop(); }

  // Watches `listening_fd` (non-blocking) on the default main context; `on_message` gets each
  // complete line, without its line end, from a process of the same user.
  void start(int listening_fd, OnMessage on_message, Limits limits);
  void start(int listening_fd, OnMessage on_message) { start(listening_fd, std::move(on_message), Limits{}); }
  // Stops watching and closes every open connection.
  void stop();

  std::size_t open_connections() const { return connections_.size(); }

 private:
  struct Connection {
    HandOverReader* reader = nullptr;
    int fd = -1;
    guint watch = 0;
    guint deadline = 0;
    std::string text;
  };

  static gboolean on_incoming(gint fd, GIOCondition, gpointer self);
  static gboolean on_readable(gint fd, GIOCondition, gpointer connection);
  static gboolean on_deadline(gpointer connection);
  void accept_waiting();
  void add(int fd);
  void drop(Connection* connection);

  OnMessage on_message_;
  Limits limits_;
  int listening_fd_ = -1;
  guint listening_watch_ = 0;
  std::list<Connection> connections_;  // oldest first; elements never move
};

}  // namespace sonitap::shell
