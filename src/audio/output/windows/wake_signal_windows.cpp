// The wake-up on Windows: a manual-reset event. fd() carries its handle; a kernel handle
// fits in 32 bits (HandleToLong / LongToHandle are the system's own way to pass one so), and
// the WASAPI output waits on it beside the device's event.

#include <windows.h>

#include "audio/output/wake_signal.hpp"

namespace sonitap::audio {

WakeSignal::WakeSignal() {
  HANDLE event = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  fd_ = event != nullptr ? HandleToLong(event) : -1;
}

WakeSignal::~WakeSignal() {
  if (fd_ != -1) CloseHandle(LongToHandle(fd_));
}

void WakeSignal::raise() noexcept {
  if (fd_ != -1) SetEvent(LongToHandle(fd_));
}

void WakeSignal::clear() noexcept {
  if (fd_ != -1) ResetEvent(LongToHandle(fd_));
}

}  // namespace sonitap::audio
