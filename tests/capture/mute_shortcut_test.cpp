// The mute shortcut as written by the settings, and as recognised in the key stream.

#include "capture/mute_shortcut.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace sonitap::capture {
namespace {

TEST(MuteShortcut, ParsesModifiersAndOneKey) {
  struct Case {
    const char* text;
    std::optional<Shortcut> expected;
  };
  const Case cases[] = {
      {"Ctrl+Alt+KeyM", Shortcut{Shortcut::Ctrl | Shortcut::Alt, 0x4D}},
      {"Super+F5", Shortcut{Shortcut::Super, 0x74}},
      {"Ctrl+Shift+Digit1", Shortcut{Shortcut::Ctrl | Shortcut::Shift, 0x31}},
      {"Shift+KeyM", std::nullopt},          // would swallow a capital M
      {"KeyM", std::nullopt},                // no modifier at all
      {"Ctrl+Alt+ControlLeft", std::nullopt},  // a modifier is not the key
      {"Ctrl+Ctrl+KeyM", std::nullopt},
      {"Ctrl+Alt+", std::nullopt},
      {"Ctrl+Alt+NoSuchKey", std::nullopt},
      {"Hyper+KeyM", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_shortcut(c.text), c.expected) << c.text;
}

TEST(MuteShortcut, RecognisesExactlyTheCombinationOncePerPress) {
  using Kind = InputEvent::Kind;
  struct Step {
    Kind kind;
    std::uint16_t vk;
    bool recognised;
  };
  // Ctrl (either side), Alt, then M; extra modifiers or a plain M do nothing.
  const std::vector<Step> steps = {
      {Kind::KeyPress, 0x4D, false},   {Kind::KeyRelease, 0x4D, false},  // M alone
      {Kind::KeyPress, 0xA3, false},   {Kind::KeyPress, 0xA5, false},    // right Ctrl, right Alt
      {Kind::KeyPress, 0x4D, true},    {Kind::KeyPress, 0x4D, false},    // ... M, then its repeat
      {Kind::KeyRelease, 0x4D, false}, {Kind::KeyPress, 0x4D, true},     // pressed again
      {Kind::KeyRelease, 0x4D, false}, {Kind::KeyPress, 0xA0, false},    // Shift joins
      {Kind::KeyPress, 0x4D, false},   {Kind::KeyRelease, 0x4D, false},
      {Kind::KeyRelease, 0xA0, false}, {Kind::KeyRelease, 0xA5, false},  // only Ctrl left
      {Kind::KeyPress, 0x4D, false},
  };
  int pressed = 0;
  MuteShortcutWatcher watcher([&] { ++pressed; });
  watcher.set(parse_shortcut(kDefaultMuteShortcut));
  for (std::size_t i = 0; i < steps.size(); ++i)
    EXPECT_EQ(watcher.observe({steps[i].kind, steps[i].vk}), steps[i].recognised) << "step " << i;
  EXPECT_EQ(pressed, 2);

  // Turned off, nothing is recognised; another shortcut replaces the old one.
  watcher.set(std::nullopt);
  EXPECT_FALSE(watcher.observe({Kind::KeyRelease, 0x4D}));
  EXPECT_FALSE(watcher.observe({Kind::KeyPress, 0xA4}));
  EXPECT_FALSE(watcher.observe({Kind::KeyPress, 0x4D}));
  watcher.set(parse_shortcut("Super+F5"));
  EXPECT_FALSE(watcher.observe({Kind::KeyPress, 0x74})) << "Ctrl and Alt are still held";
}

}  // namespace
}  // namespace sonitap::capture
