#include "capture/mute_shortcut.hpp"

#include <array>
#include <utility>

#include "keys/web_key_codes.hpp"

namespace sonitap::capture {
namespace {

struct ModifierKey {
  std::uint16_t virtual_key;
  Shortcut::Modifier modifier;
};

// Left and right keys, and the side-less codes some conversions give.
constexpr std::array<ModifierKey, 11> kModifierKeys{{
    {0x10, Shortcut::Shift}, {0xA0, Shortcut::Shift}, {0xA1, Shortcut::Shift},
    {0x11, Shortcut::Ctrl},  {0xA2, Shortcut::Ctrl},  {0xA3, Shortcut::Ctrl},
    {0x12, Shortcut::Alt},   {0xA4, Shortcut::Alt},   {0xA5, Shortcut::Alt},
    {0x5B, Shortcut::Super}, {0x5C, Shortcut::Super},
}};

constexpr std::array<std::pair<std::string_view, Shortcut::Modifier>, 4> kModifierNames{{
    {"Ctrl", Shortcut::Ctrl}, {"Alt", Shortcut::Alt}, {"Shift", Shortcut::Shift}, {"Super", Shortcut::Super}}};

bool is_modifier(std::uint16_t virtual_key) {
  for (const ModifierKey& key : kModifierKeys)
    if (key.virtual_key == virtual_key) return true;
  return false;
}

}  // namespace

std::optional<Shortcut> parse_shortcut(std::string_view text) {
  Shortcut shortcut;
  while (true) {
    const auto plus = text.find('+');
    const std::string_view part = text.substr(0, plus);
    if (plus == std::string_view::npos) {
      for (const auto& [vk, code] : keys::KEY_CODE_TABLE)
        if (code == part && !is_modifier(vk)) shortcut.virtual_key = vk;
      break;
    }
    bool known = false;
    for (const auto& [name, modifier] : kModifierNames) {
      if (name == part && !(shortcut.modifiers & modifier)) {
        shortcut.modifiers |= modifier;
        known = true;
      }
    }
    if (!known) return std::nullopt;
    text.remove_prefix(plus + 1);
  }
  if (shortcut.virtual_key == 0 || (shortcut.modifiers & ~Shortcut::Shift) == 0) return std::nullopt;
  return shortcut;
}

void MuteShortcutWatcher::set(std::optional<Shortcut> shortcut) {
  wanted_.store(shortcut ? std::uint32_t(shortcut->modifiers) << 16 | shortcut->virtual_key : 0,
                std::memory_order_relaxed);
}

std::uint8_t MuteShortcutWatcher::held_modifiers() const {
  std::uint8_t held = 0;
  for (const ModifierKey& key : kModifierKeys)
    if (held_.test(key.virtual_key)) held |= key.modifier;
  return held;
}

bool MuteShortcutWatcher::observe(const InputEvent& event) noexcept {
  using Kind = InputEvent::Kind;
  if ((event.kind != Kind::KeyPress && event.kind != Kind::KeyRelease) || event.virtual_key > 0xFF) return false;
  if (event.kind == Kind::KeyRelease) {
    held_.reset(event.virtual_key);
    return false;
  }
  const bool repeat = held_.test(event.virtual_key);
  held_.set(event.virtual_key);
  const std::uint32_t wanted = wanted_.load(std::memory_order_relaxed);
  if (repeat || wanted == 0 || event.virtual_key != (wanted & 0xFFFF) || held_modifiers() != (wanted >> 16))
    return false;
  try {
    if (on_pressed_) on_pressed_();
  } catch (...) {
    // Nothing may unwind into the listener's C callback; the press is still the shortcut's.
  }
  return true;
}

}  // namespace sonitap::capture
