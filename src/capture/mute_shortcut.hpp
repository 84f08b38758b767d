#pragma once

// The global mute shortcut, recognised in the captured key stream (so it works with every
// listener and never takes the keys away from the focused program).

#include <atomic>
#include <bitset>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "capture/input_event.hpp"

namespace sonitap::capture {

// A key combination: the modifiers that must be held, exactly, and one key.
struct Shortcut {
  enum Modifier : std::uint8_t { Ctrl = 1, Alt = 2, Shift = 4, Super = 8 };
  std::uint8_t modifiers = 0;
  std::uint16_t virtual_key = 0;
  bool operator==(const Shortcut&) const = default;
};

inline constexpr std::string_view kDefaultMuteShortcut = "Ctrl+Alt+KeyM";

// Reads "Ctrl+Alt+KeyM": modifier names (Ctrl, Alt, Shift, Super) joined by '+', then the key
// as a web key code. Nothing when the text is malformed, the key unknown or a modifier, or
// no modifier other than Shift is held (a shortcut must not swallow ordinary typing).
std::optional<Shortcut> parse_shortcut(std::string_view text);

// Watches the key stream for the shortcut. `observe` runs on the listener thread for every
// event: no lock, no waiting, no allocation; only a recognised press calls `on_pressed`.
class MuteShortcutWatcher {
 public:
  explicit MuteShortcutWatcher(std::function<void()> on_pressed) : on_pressed_(std::move(on_pressed)) {}

  // Any thread. Nothing: no shortcut.
  void set(std::optional<Shortcut> shortcut);

  // True when `event` is the press that completes the shortcut (a held key's repeats are not).
  bool observe(const InputEvent& event) noexcept;

 private:
  std::uint8_t held_modifiers() const;

  std::function<void()> on_pressed_;
  std::atomic<std::uint32_t> wanted_{0};  // modifiers << 16 | virtual key; 0: none
  std::bitset<256> held_;                 // listener thread only
};

}  // namespace sonitap::capture
