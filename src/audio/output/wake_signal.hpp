#pragma once

namespace sonitap::audio {

// A wake-up the output's thread can wait on (an eventfd): any thread may raise it without
// locking, waiting or allocating, so the listener thread can rouse a resting output.
class WakeSignal {
 public:
  WakeSignal();
  ~WakeSignal();
  WakeSignal(const WakeSignal&) = delete;
  WakeSignal& operator=(const WakeSignal&) = delete;

  void raise() noexcept;
  // Takes every raise so far; the descriptor reads as ready again only after a new one.
  void clear() noexcept;
  // Readable while raised; -1 when the system gave none (then nothing is ever woken).
  int fd() const { return fd_; }

 private:
  int fd_;
};

}  // namespace sonitap::audio
