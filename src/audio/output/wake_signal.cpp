#include "audio/output/wake_signal.hpp"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>

namespace sonitap::audio {

WakeSignal::WakeSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

WakeSignal::~WakeSignal() {
  if (fd_ >= 0) close(fd_);
}

void WakeSignal::raise() noexcept {
  if (fd_ < 0) return;
  const std::uint64_t one = 1;
  // Non-blocking: a counter that is already raised just grows.
  [[maybe_unused]] const auto n = write(fd_, &one, sizeof one);
}

void WakeSignal::clear() noexcept {
  if (fd_ < 0) return;
  std::uint64_t count = 0;
  [[maybe_unused]] const auto n = read(fd_, &count, sizeof count);
}

}  // namespace sonitap::audio
