#include "keys/linux_key_codes.hpp"

#include <linux/input-event-codes.h>

#include <array>
#include <utility>

#include "keys/virtual_keys.hpp"

namespace sonitap::keys {

namespace {

// evdev key code → virtual-key code of a US layout. Keypad keys that depend on Num Lock
// carry their Num Lock on code here and are switched below.
// clang-format off
constexpr std::pair<unsigned, std::uint16_t> kEvdevToVirtualKey[] = {
    {KEY_ESC, vk::kEscape},                   {KEY_1, '1'},
    {KEY_2, '2'},                             {KEY_3, '3'},
    {KEY_4, '4'},                             {KEY_5, '5'},
    {KEY_6, '6'},                             {KEY_7, '7'},
    {KEY_8, '8'},                             {KEY_9, '9'},
    {KEY_0, '0'},                             {KEY_MINUS, vk::kOemMinus},
    {KEY_EQUAL, vk::kOemPlus},                {KEY_BACKSPACE, vk::kBack},
    {KEY_TAB, vk::kTab},                      {KEY_Q, 'Q'},
    {KEY_W, 'W'},                             {KEY_E, 'E'},
    {KEY_R, 'R'},                             {KEY_T, 'T'},
    {KEY_Y, 'Y'},                             {KEY_U, 'U'},
    {KEY_I, 'I'},                             {KEY_O, 'O'},
    {KEY_P, 'P'},                             {KEY_LEFTBRACE, vk::kOem4},
    {KEY_RIGHTBRACE, vk::kOem6},              {KEY_ENTER, vk::kReturn},
    {KEY_LEFTCTRL, vk::kLeftControl},         {KEY_A, 'A'},
    {KEY_S, 'S'},                             {KEY_D, 'D'},
    {KEY_F, 'F'},                             {KEY_G, 'G'},
    {KEY_H, 'H'},                             {KEY_J, 'J'},
    {KEY_K, 'K'},                             {KEY_L, 'L'},
    {KEY_SEMICOLON, vk::kOem1},               {KEY_APOSTROPHE, vk::kOem7},
    {KEY_GRAVE, vk::kOem3},                   {KEY_LEFTSHIFT, vk::kLeftShift},
    {KEY_BACKSLASH, vk::kOem5},               {KEY_Z, 'Z'},
    {KEY_X, 'X'},                             {KEY_C, 'C'},
    {KEY_V, 'V'},                             {KEY_B, 'B'},
    {KEY_N, 'N'},                             {KEY_M, 'M'},
    {KEY_COMMA, vk::kOemComma},               {KEY_DOT, vk::kOemPeriod},
    {KEY_SLASH, vk::kOem2},                   {KEY_RIGHTSHIFT, vk::kRightShift},
    {KEY_KPASTERISK, vk::kMultiply},          {KEY_LEFTALT, vk::kLeftMenu},
    {KEY_SPACE, vk::kSpace},                  {KEY_CAPSLOCK, vk::kCapital},
    {KEY_F1, vk::kF1},                        {KEY_F2, vk::kF2},
    {KEY_F3, vk::kF3},                        {KEY_F4, vk::kF4},
    {KEY_F5, vk::kF5},                        {KEY_F6, vk::kF6},
    {KEY_F7, vk::kF7},                        {KEY_F8, vk::kF8},
    {KEY_F9, vk::kF9},                        {KEY_F10, vk::kF10},
    {KEY_NUMLOCK, vk::kNumLock},              {KEY_SCROLLLOCK, vk::kScroll},
    {KEY_KP7, vk::kNumpad7},                  {KEY_KP8, vk::kNumpad8},
    {KEY_KP9, vk::kNumpad9},                  {KEY_KPMINUS, vk::kSubtract},
    {KEY_KP4, vk::kNumpad4},                  {KEY_KP5, vk::kNumpad5},
    {KEY_KP6, vk::kNumpad6},                  {KEY_KPPLUS, vk::kAdd},
    {KEY_KP1, vk::kNumpad1},                  {KEY_KP2, vk::kNumpad2},
    {KEY_KP3, vk::kNumpad3},                  {KEY_KP0, vk::kNumpad0},
    {KEY_KPDOT, vk::kDecimal},                {KEY_102ND, vk::kOem102},
    {KEY_F11, vk::kF11},                      {KEY_F12, vk::kF12},
    {KEY_RO, vk::kAbntC1},                    {KEY_HENKAN, vk::kConvert},
    {KEY_MUHENKAN, vk::kNonConvert},
    // Windows gives the keypad Enter the main Enter's code.
    {KEY_KPENTER, vk::kReturn},               {KEY_RIGHTCTRL, vk::kRightControl},
    {KEY_KPSLASH, vk::kDivide},               {KEY_SYSRQ, vk::kSnapshot},
    {KEY_RIGHTALT, vk::kRightMenu},           {KEY_HOME, vk::kHome},
    {KEY_UP, vk::kUp},                        {KEY_PAGEUP, vk::kPrior},
    {KEY_LEFT, vk::kLeft},                    {KEY_RIGHT, vk::kRight},
    {KEY_END, vk::kEnd},                      {KEY_DOWN, vk::kDown},
    {KEY_PAGEDOWN, vk::kNext},                {KEY_INSERT, vk::kInsert},
    {KEY_DELETE, vk::kDelete},                {KEY_MUTE, vk::kVolumeMute},
    {KEY_VOLUMEDOWN, vk::kVolumeDown},        {KEY_VOLUMEUP, vk::kVolumeUp},
    {KEY_PAUSE, vk::kPause},                  {KEY_KPCOMMA, vk::kSeparator},
    {KEY_HANGEUL, vk::kHangul},               {KEY_HANJA, vk::kHanja},
    {KEY_LEFTMETA, vk::kLeftWin},             {KEY_RIGHTMETA, vk::kRightWin},
    {KEY_COMPOSE, vk::kApps},                 {KEY_STOP, vk::kBrowserStop},
    {KEY_CALC, vk::kLaunchApp2},              {KEY_SLEEP, vk::kSleep},
    {KEY_MAIL, vk::kLaunchMail},              {KEY_BOOKMARKS, vk::kBrowserFavorites},
    {KEY_COMPUTER, vk::kLaunchApp1},          {KEY_BACK, vk::kBrowserBack},
    {KEY_FORWARD, vk::kBrowserForward},       {KEY_NEXTSONG, vk::kMediaNextTrack},
    {KEY_PLAYPAUSE, vk::kMediaPlayPause},     {KEY_PREVIOUSSONG, vk::kMediaPrevTrack},
    {KEY_STOPCD, vk::kMediaStop},             {KEY_HOMEPAGE, vk::kBrowserHome},
    {KEY_REFRESH, vk::kBrowserRefresh},       {KEY_SEARCH, vk::kBrowserSearch},
    {KEY_MEDIA, vk::kLaunchMediaSelect},      {KEY_F13, vk::kF13},
    {KEY_F14, vk::kF14},                      {KEY_F15, vk::kF15},
    {KEY_F16, vk::kF16},                      {KEY_F17, vk::kF17},
    {KEY_F18, vk::kF18},                      {KEY_F19, vk::kF19},
    {KEY_F20, vk::kF20},                      {KEY_F21, vk::kF21},
    {KEY_F22, vk::kF22},                      {KEY_F23, vk::kF23},
    {KEY_F24, vk::kF24},
};

// Keypad keys whose code follows Num Lock: the Num Lock off code of each.
constexpr std::pair<unsigned, std::uint16_t> kKeypadNavigation[] = {
    {KEY_KP7, vk::kHome},      {KEY_KP8, vk::kUp},        {KEY_KP9, vk::kPrior},
    {KEY_KP4, vk::kLeft},      {KEY_KP5, vk::kClear},     {KEY_KP6, vk::kRight},
    {KEY_KP1, vk::kEnd},       {KEY_KP2, vk::kDown},      {KEY_KP3, vk::kNext},
    {KEY_KP0, vk::kInsert},    {KEY_KPDOT, vk::kDelete},
};
// clang-format on

// Core X key codes are one byte.
constexpr std::size_t kKeycodeCount = 0x100;

template <std::size_t N>
constexpr std::array<std::uint16_t, kKeycodeCount> index_by_keycode(
    const std::pair<unsigned, std::uint16_t> (&entries)[N]) {
  std::array<std::uint16_t, kKeycodeCount> table{};
  table.fill(kNoVirtualKey);
  for (const auto& [evdev, vk] : entries) table[evdev + kEvdevOffset] = vk;
  return table;
}

constexpr auto kNumLockOn = index_by_keycode(kEvdevToVirtualKey);
constexpr auto kNumLockOff = [] {
  auto table = kNumLockOn;
  for (const auto& [evdev, vk] : kKeypadNavigation) table[evdev + kEvdevOffset] = vk;
  return table;
}();

}  // namespace

std::uint16_t virtual_key_for_keycode(unsigned keycode, bool num_lock) {
  if (keycode >= kKeycodeCount) return kNoVirtualKey;
  return num_lock ? kNumLockOn[keycode] : kNumLockOff[keycode];
}

}  // namespace sonitap::keys
