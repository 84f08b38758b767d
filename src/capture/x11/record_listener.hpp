#pragma once

#include <memory>
#include <string>

#include "capture/listener.hpp"

namespace sonitap::capture::x11 {

// Listens to the whole X display with the RECORD extension on connections of its own.
// Recording only copies the input stream: every event still reaches the focused client.
class RecordListener final : public Listener {
 public:
  RecordListener();
  ~RecordListener() override;
  RecordListener(const RecordListener&) = delete;
  RecordListener& operator=(const RecordListener&) = delete;

  std::string listen(Callback callback) override;

  // Makes a running (or the next) listen() return. Any thread; the program never needs it.
  void stop();

 private:
  int wake_fd_ = -1;
};

}  // namespace sonitap::capture::x11
