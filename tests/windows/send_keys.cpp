// Presses keys the way a person's keyboard does, through SendInput: for the whole-path
// test and the latency benchmark under Wine.
//   send-keys [--gap MS] VK...   each VK (hexadecimal virtual-key code, "41" for A) is
//                                pressed and released, then the next follows after MS
//                                milliseconds (default 400). Prints "pressed VK TIME" as
//                                each press goes out, TIME in nanoseconds since 1970 (the
//                                system clock, which Wine shares with Linux).

#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string_view>

namespace {

// Nanoseconds since 1970 by the system clock (100 ns units since 1601 underneath).
unsigned long long system_time_ns() {
  FILETIME now;
  GetSystemTimePreciseAsFileTime(&now);
  const unsigned long long ticks = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
  return (ticks - 116444736000000000ULL) * 100ULL;
}

bool send(WORD vk, bool up) {
  INPUT input{};
  input.type = INPUT_KEYBOARD;
  input.ki.wVk = vk;
  input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(vk, MAPVK_VK_TO_VSC));
  input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  return SendInput(1, &input, sizeof input) == 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  DWORD gap_ms = 400;
  int pressed = 0;
  for (int i = 1; i < argc; ++i) {
    const std::wstring_view argument = argv[i];
    if (argument == L"--gap" && i + 1 < argc) {
      gap_ms = static_cast<DWORD>(std::wcstoul(argv[++i], nullptr, 10));
      continue;
    }
    const auto vk = static_cast<WORD>(std::wcstoul(argv[i], nullptr, 16));
    if (vk == 0 || vk > 0xFE) {
      std::fwprintf(stderr, L"send-keys: not a virtual-key code: %ls\n", argv[i]);
      return 2;
    }
    if (pressed++ > 0) Sleep(gap_ms);
    const unsigned long long at = system_time_ns();
    if (!send(vk, false)) {
      std::fprintf(stderr, "send-keys: SendInput refused the press (error %lu)\n", GetLastError());
      return 1;
    }
    std::printf("pressed %02X %llu\n", vk, at);
    std::fflush(stdout);
    Sleep(30);
    send(vk, true);
  }
  return 0;
}
