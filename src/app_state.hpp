#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

namespace sonitap {

// The one shared state record of the process. Every field is its own atomic and no field
// depends on another, so relaxed loads and stores are enough and no lock is ever taken:
// the listener thread reads the gate flags for every input event.
struct AppState {
  std::atomic<std::uint64_t> eventsReceivedFromHook{0};
  std::atomic<std::uint64_t> eventsSentToRenderer{0};
  std::atomic<bool> globalCapture{true};
  std::atomic<bool> miniKeyboardOverlayVisible{false};
  std::atomic<bool> keepMiniKeyboardOnClose{false};
  std::atomic<bool> nativeReady{false};
  // Silences every key and mouse sound; written by the host's mute switch on the main
  // thread, read by the listener thread for every event.
  std::atomic<bool> soundMuted{false};
  // Which listener hears the desktop, written by the listener thread once it has chosen:
  // the session is Wayland, its input devices could not be read for lack of permission,
  // and the input devices (not X RECORD) are the listener.
  std::atomic<bool> waylandSession{false};
  std::atomic<bool> inputDevicesDenied{false};
  std::atomic<bool> inputDevicesListener{false};
  // The latest pointer position on the desktop (x in the high, y in the low 32 bits), written
  // by the listener thread; and whether a move of the floating keyboard is queued for the
  // main thread, so that pointer moves queue at most one at a time.
  static constexpr std::uint64_t kNoPointer = ~std::uint64_t{0};
  std::atomic<std::uint64_t> pointerPosition{kNoPointer};
  std::atomic<bool> overlayMoveQueued{false};
};

using SharedAppState = std::shared_ptr<AppState>;

}  // namespace sonitap
