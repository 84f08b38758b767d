// The X listener hands the key table the virtual-key codes a US layout gives on Windows, so
// these cases go from the physical key (evdev code) all the way to the web key code.

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "keys/web_key_codes.hpp"
#include "capture/x11/recorded_event.hpp"
#include "keys/linux_key_codes.hpp"

namespace sonitap::capture {
namespace {

struct KeyCase {
  unsigned evdev;
  std::optional<std::string_view> num_lock_on;   // web key code with Num Lock on
  std::optional<std::string_view> num_lock_off;  // and off
};

std::optional<std::string_view> translate(unsigned evdev, bool num_lock) {
  return keys::web_key_code(keys::virtual_key_for_keycode(evdev + keys::kEvdevOffset, num_lock));
}

// Keys whose code does not depend on Num Lock.
KeyCase same(unsigned evdev, std::optional<std::string_view> code) { return {evdev, code, code}; }

const std::vector<KeyCase> kReportedKeys = {
    same(KEY_ESC, "Escape"), same(KEY_1, "Digit1"), same(KEY_2, "Digit2"),
    same(KEY_3, "Digit3"), same(KEY_4, "Digit4"), same(KEY_5, "Digit5"),
    same(KEY_6, "Digit6"), same(KEY_7, "Digit7"), same(KEY_8, "Digit8"),
    same(KEY_9, "Digit9"), same(KEY_0, "Digit0"), same(KEY_MINUS, "Minus"),
    same(KEY_EQUAL, "Equal"), same(KEY_BACKSPACE, "Backspace"), same(KEY_TAB, "Tab"),
    same(KEY_Q, "KeyQ"), same(KEY_W, "KeyW"), same(KEY_E, "KeyE"), same(KEY_R, "KeyR"),
    same(KEY_T, "KeyT"), same(KEY_Y, "KeyY"), same(KEY_U, "KeyU"), same(KEY_I, "KeyI"),
    same(KEY_O, "KeyO"), same(KEY_P, "KeyP"), same(KEY_LEFTBRACE, "BracketLeft"),
    same(KEY_RIGHTBRACE, "BracketRight"), same(KEY_ENTER, "Enter"),
    same(KEY_LEFTCTRL, "ControlLeft"), same(KEY_A, "KeyA"), same(KEY_S, "KeyS"),
    same(KEY_D, "KeyD"), same(KEY_F, "KeyF"), same(KEY_G, "KeyG"), same(KEY_H, "KeyH"),
    same(KEY_J, "KeyJ"), same(KEY_K, "KeyK"), same(KEY_L, "KeyL"),
    same(KEY_SEMICOLON, "Semicolon"), same(KEY_APOSTROPHE, "Quote"),
    same(KEY_GRAVE, "Backquote"), same(KEY_LEFTSHIFT, "ShiftLeft"),
    same(KEY_BACKSLASH, "Backslash"), same(KEY_Z, "KeyZ"), same(KEY_X, "KeyX"),
    same(KEY_C, "KeyC"), same(KEY_V, "KeyV"), same(KEY_B, "KeyB"), same(KEY_N, "KeyN"),
    same(KEY_M, "KeyM"), same(KEY_COMMA, "Comma"), same(KEY_DOT, "Period"),
    same(KEY_SLASH, "Slash"), same(KEY_RIGHTSHIFT, "ShiftRight"),
    same(KEY_KPASTERISK, "NumpadMultiply"), same(KEY_LEFTALT, "AltLeft"),
    same(KEY_SPACE, "Space"), same(KEY_CAPSLOCK, "CapsLock"), same(KEY_F1, "F1"),
    same(KEY_F2, "F2"), same(KEY_F3, "F3"), same(KEY_F4, "F4"), same(KEY_F5, "F5"),
    same(KEY_F6, "F6"), same(KEY_F7, "F7"), same(KEY_F8, "F8"), same(KEY_F9, "F9"),
    same(KEY_F10, "F10"), same(KEY_F11, "F11"), same(KEY_F12, "F12"),
    {KEY_KP7, "Numpad7", "Home"}, {KEY_KP8, "Numpad8", "ArrowUp"},
    {KEY_KP9, "Numpad9", "PageUp"}, same(KEY_KPMINUS, "NumpadSubtract"),
    {KEY_KP4, "Numpad4", "ArrowLeft"}, {KEY_KP5, "Numpad5", std::nullopt},
    {KEY_KP6, "Numpad6", "ArrowRight"}, same(KEY_KPPLUS, "NumpadAdd"),
    {KEY_KP1, "Numpad1", "End"}, {KEY_KP2, "Numpad2", "ArrowDown"},
    {KEY_KP3, "Numpad3", "PageDown"}, {KEY_KP0, "Numpad0", "Insert"},
    {KEY_KPDOT, "NumpadDecimal", "Delete"},
    // The keypad Enter is reported as the main Enter: never "NumpadEnter".
    same(KEY_KPENTER, "Enter"), same(KEY_RIGHTCTRL, "ControlRight"),
    same(KEY_KPSLASH, "NumpadDivide"), same(KEY_RIGHTALT, "AltRight"),
    same(KEY_HOME, "Home"), same(KEY_UP, "ArrowUp"), same(KEY_PAGEUP, "PageUp"),
    same(KEY_LEFT, "ArrowLeft"), same(KEY_RIGHT, "ArrowRight"), same(KEY_END, "End"),
    same(KEY_DOWN, "ArrowDown"), same(KEY_PAGEDOWN, "PageDown"),
    same(KEY_INSERT, "Insert"), same(KEY_DELETE, "Delete"),
    same(KEY_LEFTMETA, "MetaLeft"), same(KEY_RIGHTMETA, "MetaRight"),
    same(KEY_COMPOSE, "ContextMenu"),
};

TEST(KeyTranslation, EveryReportedKeyFromItsPhysicalKey) {
  for (const KeyCase& c : kReportedKeys) {
    EXPECT_EQ(translate(c.evdev, true), c.num_lock_on) << "evdev " << c.evdev;
    EXPECT_EQ(translate(c.evdev, false), c.num_lock_off) << "evdev " << c.evdev << " num lock off";
  }
}

TEST(KeyTranslation, EveryTableEntryIsReachableFromTheKeyboard) {
  std::set<std::string_view> reached;
  for (const KeyCase& c : kReportedKeys)
    if (c.num_lock_on) reached.insert(*c.num_lock_on);
  std::set<std::string_view> table;
  for (const auto& [vk, code] : keys::KEY_CODE_TABLE) table.insert(code);
  EXPECT_EQ(table.size(), 99u);
  EXPECT_EQ(reached, table);
}

TEST(KeyTranslation, DroppedKeysSendNothing) {
  const unsigned dropped[] = {
      KEY_SYSRQ,   KEY_SCROLLLOCK, KEY_PAUSE,   KEY_NUMLOCK,    KEY_102ND,   KEY_KPCOMMA,
      KEY_F13,     KEY_F18,        KEY_F24,     KEY_MUTE,       KEY_VOLUMEDOWN, KEY_VOLUMEUP,
      KEY_NEXTSONG, KEY_PLAYPAUSE, KEY_PREVIOUSSONG, KEY_STOPCD, KEY_MAIL,   KEY_MEDIA,
      KEY_CALC,    KEY_COMPUTER,   KEY_BACK,    KEY_FORWARD,    KEY_REFRESH, KEY_STOP,
      KEY_SEARCH,  KEY_BOOKMARKS,  KEY_HOMEPAGE, KEY_SLEEP,     KEY_HENKAN,  KEY_MUHENKAN,
      KEY_HANGEUL, KEY_HANJA,      KEY_RO,      KEY_KPEQUAL,    KEY_MENU,    0,
  };
  for (unsigned evdev : dropped) {
    EXPECT_EQ(translate(evdev, true), std::nullopt) << "evdev " << evdev;
    EXPECT_EQ(translate(evdev, false), std::nullopt) << "evdev " << evdev;
  }
  // Windows codes of keys the X listener never produces but a Windows hook does.
  for (std::uint16_t vk : {0x0C, 0x10, 0x11, 0x12, 0x6C, 0xDF, 0xE5, 0xFF, 0x141, 0xFFFF})
    EXPECT_EQ(keys::web_key_code(vk), std::nullopt) << std::hex << vk;
}

TEST(KeyTranslation, PhysicalKeysGiveTheirWindowsCodes) {
  // Spot checks of the codes themselves, for keys whose web code is absent.
  struct Case {
    unsigned evdev;
    std::uint16_t vk;
  };
  for (const Case& c : std::vector<Case>{{KEY_SYSRQ, 0x2C}, {KEY_PAUSE, 0x13}, {KEY_SCROLLLOCK, 0x91},
                                         {KEY_NUMLOCK, 0x90}, {KEY_F13, 0x7C}, {KEY_F24, 0x87},
                                         {KEY_102ND, 0xE2}, {KEY_VOLUMEUP, 0xAF}}) {
    EXPECT_EQ(keys::virtual_key_for_keycode(c.evdev + keys::kEvdevOffset, true), c.vk) << c.evdev;
  }
  EXPECT_EQ(keys::virtual_key_for_keycode(KEY_KP5 + keys::kEvdevOffset, false), 0x0C);
  EXPECT_EQ(keys::virtual_key_for_keycode(300, true), keys::kNoVirtualKey);
}

}  // namespace
}  // namespace sonitap::capture
