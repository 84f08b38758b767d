// The Windows listener: low-level keyboard and mouse hooks on the listening thread. Built
// only for Windows; the conversion it relies on is shared and tested everywhere.

#include <windows.h>

#include <memory>
#include <string>
#include <utility>

#include "capture/listener.hpp"
#include "capture/windows/hook_conversion.hpp"

namespace sonitap::capture {

namespace {

// Hook procedures get no user pointer; the one listening thread owns this callback.
Listener::Callback* g_callback = nullptr;

LRESULT CALLBACK keyboard_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && g_callback != nullptr) {
    const auto* hook = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lparam);
    const auto event = windows::convert_keyboard_notification(
        code, static_cast<std::uint32_t>(wparam), {hook->vkCode, hook->scanCode, hook->flags});
    if (event) (*g_callback)(*event);
  }
  // Always passed on unchanged: capture never alters input.
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

LRESULT CALLBACK mouse_proc(int code, WPARAM wparam, LPARAM lparam) {
  if (code == HC_ACTION && g_callback != nullptr) {
    const auto* hook = reinterpret_cast<const MSLLHOOKSTRUCT*>(lparam);
    const auto event = windows::convert_mouse_notification(
        code, static_cast<std::uint32_t>(wparam), {hook->pt.x, hook->pt.y, hook->mouseData});
    if (event) (*g_callback)(*event);
  }
  return CallNextHookEx(nullptr, code, wparam, lparam);
}

// Unhooks when listening ends.
struct Hook {
  HHOOK handle = nullptr;
  ~Hook() {
    if (handle) UnhookWindowsHookEx(handle);
  }
};

class HookListener final : public Listener {
 public:
  // The hooks belong to the calling thread: the system calls the procedures from this
  // thread's message loop, so listen() runs the loop until the thread is told to quit.
  std::string listen(Callback callback) override {
    callback_ = std::move(callback);
    g_callback = &callback_;
    const HINSTANCE module = GetModuleHandleW(nullptr);
    Hook keyboard{SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_proc, module, 0)};
    if (keyboard.handle == nullptr)
      return "cannot install the keyboard hook (error " + std::to_string(GetLastError()) + ")";
    Hook mouse{SetWindowsHookExW(WH_MOUSE_LL, mouse_proc, module, 0)};
    if (mouse.handle == nullptr)
      return "cannot install the mouse hook (error " + std::to_string(GetLastError()) + ")";
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
    g_callback = nullptr;
    return {};
  }

 private:
  Callback callback_;
};

}  // namespace

std::unique_ptr<Listener> make_platform_listener(SharedAppState) {
  return std::make_unique<HookListener>();
}

}  // namespace sonitap::capture
