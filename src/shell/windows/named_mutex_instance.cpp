#include "shell/windows/named_mutex_instance.hpp"

#include <windows.h>

#include <chrono>
#include <thread>

namespace sonitap::shell::windows {

namespace {

// Marks a hand-over among other WM_COPYDATA traffic.
constexpr ULONG_PTR kHandOverTag = 0x534F4E49;  // "SONI"
constexpr std::size_t kMaxMessage = 256;

std::wstring mutex_name(std::wstring_view key) { return L"Local\\" + std::wstring(key) + L".instance"; }
std::wstring window_class(std::wstring_view key) { return std::wstring(key) + L".hand-over"; }

// The running instance's window; it may not exist yet right after the mutex was taken, so a
// later start looks for it a little while.
HWND find_receiver(std::wstring_view key) {
  const std::wstring name = window_class(key);
  for (int attempt = 0; attempt < 40; ++attempt) {
    if (HWND window = FindWindowExW(HWND_MESSAGE, nullptr, name.c_str(), nullptr)) return window;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return nullptr;
}

bool hand_over(HWND window, std::string_view message) {
  COPYDATASTRUCT data{kHandOverTag, static_cast<DWORD>(std::min(message.size(), kMaxMessage)),
                      const_cast<char*>(message.data())};
  DWORD_PTR result = 0;
  return SendMessageTimeoutW(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&data), SMTO_ABORTIFHUNG, 2000,
                             &result) != 0;
}

}  // namespace

struct NamedMutexInstance::Receiver {
  HandOverFn on_hand_over;
  std::wstring class_name;
  HWND window = nullptr;

  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_COPYDATA) {
      auto* self = reinterpret_cast<Receiver*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      const auto* data = reinterpret_cast<const COPYDATASTRUCT*>(lparam);
      if (self && data && data->dwData == kHandOverTag && data->cbData <= kMaxMessage) {
        std::string text(static_cast<const char*>(data->lpData), data->cbData);
        if (self->on_hand_over) self->on_hand_over(std::move(text));
        return TRUE;
      }
    }
    return DefWindowProcW(window, message, wparam, lparam);
  }
};

std::variant<NamedMutexInstance, NamedMutexInstance::HandedOver, NamedMutexInstance::Error>
NamedMutexInstance::acquire(std::wstring_view key, std::string_view message, HandOverFn on_hand_over) {
  HANDLE mutex = CreateMutexW(nullptr, TRUE, mutex_name(key).c_str());
  if (mutex == nullptr) return Error{"cannot create the instance mutex (error " + std::to_string(GetLastError()) + ")"};
  if (GetLastError() == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    HWND window = find_receiver(key);
    if (window == nullptr || !hand_over(window, message)) return Error{"the running instance does not answer"};
    return HandedOver{};
  }
  auto* receiver = new Receiver{std::move(on_hand_over), window_class(key)};
  WNDCLASSW window_class_info{};
  window_class_info.lpfnWndProc = &Receiver::procedure;
  window_class_info.hInstance = GetModuleHandleW(nullptr);
  window_class_info.lpszClassName = receiver->class_name.c_str();
  RegisterClassW(&window_class_info);
  receiver->window = CreateWindowExW(0, receiver->class_name.c_str(), L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                     window_class_info.hInstance, nullptr);
  if (receiver->window == nullptr) {
    delete receiver;
    CloseHandle(mutex);
    return Error{"cannot create the hand-over window (error " + std::to_string(GetLastError()) + ")"};
  }
  SetWindowLongPtrW(receiver->window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(receiver));
  return NamedMutexInstance(mutex, receiver);
}

std::variant<NamedMutexInstance::HandedOver, NamedMutexInstance::NotRunning, NamedMutexInstance::Error>
NamedMutexInstance::send_to_running(std::wstring_view key, std::string_view message) {
  HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, mutex_name(key).c_str());
  if (mutex == nullptr) return NotRunning{};
  CloseHandle(mutex);
  HWND window = find_receiver(key);
  if (window == nullptr || !hand_over(window, message)) return Error{"the running instance does not answer"};
  return HandedOver{};
}

NamedMutexInstance::NamedMutexInstance(NamedMutexInstance&& other) noexcept
    : mutex_(other.mutex_), receiver_(other.receiver_) {
  other.mutex_ = nullptr;
  other.receiver_ = nullptr;
}

NamedMutexInstance::~NamedMutexInstance() {
  if (receiver_) {
    DestroyWindow(receiver_->window);
    UnregisterClassW(receiver_->class_name.c_str(), GetModuleHandleW(nullptr));
    delete receiver_;
  }
  if (mutex_) {
    ReleaseMutex(mutex_);
    CloseHandle(mutex_);
  }
}

}  // namespace sonitap::shell::windows
