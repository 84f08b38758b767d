#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace sonitap::audio {

// One background thread that runs jobs in order: decoding stays off the caller's thread
// (the UI's main loop) and off the render thread.
class DecodeWorker {
 public:
  DecodeWorker();
  ~DecodeWorker();  // runs what is queued, then joins
  void post(std::function<void()> job);

 private:
  void run();
  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace sonitap::audio
