#pragma once

// The last resort at each entry from the toolkit into program code: an exception escaping
// a callback would end the program from inside the main loop. It is written to stderr
// instead (bytes outside printable ASCII shown as "?") and the callback's fallback stands.

#include <cstdio>
#include <exception>
#include <string>
#include <utility>

namespace sonitap::shell {

inline std::string printable(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) c = '?';
  return text;
}

// Runs `body`; when it throws, logs where and why and calls `failed` with the reason.
template <typename Body, typename Failed>
void guarded(const char* where, Body&& body, Failed&& failed) {
  std::string why;
  try {
    std::forward<Body>(body)();
    return;
  } catch (const std::exception& e) {
    why = printable(e.what());
  } catch (...) {
    why = "unknown error";
  }
  std::fprintf(stderr, "Sonitap: %s failed: %s\n", where, why.c_str());
  std::forward<Failed>(failed)(why);
}

template <typename Body>
void guarded(const char* where, Body&& body) {
  guarded(where, std::forward<Body>(body), [](const std::string&) {});
}

}  // namespace sonitap::shell
