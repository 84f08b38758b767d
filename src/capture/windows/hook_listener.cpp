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

class HookListener final : public Listener {
 public:
  std::string listen(Callback callback) override {
    callback_ = std::move(callback);
    g_callback = &callback_;
    if (SetWindowsHookExA(WH_KEYBOARD_LL, keyboard_proc, nullptr, 0) == nullptr)
      return "cannot install the keyboard hook";
    if (SetWindowsHookExA(WH_MOUSE_LL, mouse_proc, nullptr, 0) == nullptr)
      return "cannot install the mouse hook";
    MSG message;
    while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    }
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
