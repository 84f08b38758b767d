// The stored mute shortcut ("Ctrl+Alt+KeyM") as the settings send it: parsed, then watched for
// in a key stream. A shortcut that parses always holds Ctrl, Alt or Super, and is recognised
// when pressed.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "capture/mute_shortcut.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonitap::capture;
  const auto shortcut = parse_shortcut(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!shortcut) return 0;
  if (!(shortcut->modifiers & (Shortcut::Ctrl | Shortcut::Alt | Shortcut::Super))) std::abort();
  int pressed = 0;
  MuteShortcutWatcher watcher([&pressed] { ++pressed; });
  watcher.set(shortcut);
  const std::pair<Shortcut::Modifier, std::uint16_t> modifiers[] = {
      {Shortcut::Ctrl, 0xA2}, {Shortcut::Alt, 0xA4}, {Shortcut::Shift, 0xA0}, {Shortcut::Super, 0x5B}};
  using Kind = InputEvent::Kind;
  for (const auto& [modifier, vk] : modifiers)
    if (shortcut->modifiers & modifier) watcher.observe({.kind = Kind::KeyPress, .virtual_key = vk});
  const bool recognised = watcher.observe({.kind = Kind::KeyPress, .virtual_key = shortcut->virtual_key});
  if (!recognised || pressed != 1) std::abort();
  return 0;
}
