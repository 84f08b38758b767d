#include "capture/x11/x11_keymap.hpp"

#include <linux/input-event-codes.h>

#include <array>
#include <cstring>
#include <utility>

namespace sonitap::capture::x11 {

namespace {

// evdev key code → virtual-key code of a US layout. Keypad keys that depend on Num Lock
// carry their Num Lock on code here and are switched below.
constexpr std::pair<unsigned, std::uint16_t> kEvdevToVirtualKey[] = {
    {KEY_ESC, 0x1B},        {KEY_1, 0x31},          {KEY_2, 0x32},
    {KEY_3, 0x33},          {KEY_4, 0x34},          {KEY_5, 0x35},
    {KEY_6, 0x36},          {KEY_7, 0x37},          {KEY_8, 0x38},
    {KEY_9, 0x39},          {KEY_0, 0x30},          {KEY_MINUS, 0xBD},
    {KEY_EQUAL, 0xBB},      {KEY_BACKSPACE, 0x08},  {KEY_TAB, 0x09},
    {KEY_Q, 'Q'},           {KEY_W, 'W'},           {KEY_E, 'E'},
    {KEY_R, 'R'},           {KEY_T, 'T'},           {KEY_Y, 'Y'},
    {KEY_U, 'U'},           {KEY_I, 'I'},           {KEY_O, 'O'},
    {KEY_P, 'P'},           {KEY_LEFTBRACE, 0xDB},  {KEY_RIGHTBRACE, 0xDD},
    {KEY_ENTER, 0x0D},      {KEY_LEFTCTRL, 0xA2},   {KEY_A, 'A'},
    {KEY_S, 'S'},           {KEY_D, 'D'},           {KEY_F, 'F'},
    {KEY_G, 'G'},           {KEY_H, 'H'},           {KEY_J, 'J'},
    {KEY_K, 'K'},           {KEY_L, 'L'},           {KEY_SEMICOLON, 0xBA},
    {KEY_APOSTROPHE, 0xDE}, {KEY_GRAVE, 0xC0},      {KEY_LEFTSHIFT, 0xA0},
    {KEY_BACKSLASH, 0xDC},  {KEY_Z, 'Z'},           {KEY_X, 'X'},
    {KEY_C, 'C'},           {KEY_V, 'V'},           {KEY_B, 'B'},
    {KEY_N, 'N'},           {KEY_M, 'M'},           {KEY_COMMA, 0xBC},
    {KEY_DOT, 0xBE},        {KEY_SLASH, 0xBF},      {KEY_RIGHTSHIFT, 0xA1},
    {KEY_KPASTERISK, 0x6A}, {KEY_LEFTALT, 0xA4},    {KEY_SPACE, 0x20},
    {KEY_CAPSLOCK, 0x14},   {KEY_F1, 0x70},         {KEY_F2, 0x71},
    {KEY_F3, 0x72},         {KEY_F4, 0x73},         {KEY_F5, 0x74},
    {KEY_F6, 0x75},         {KEY_F7, 0x76},         {KEY_F8, 0x77},
    {KEY_F9, 0x78},         {KEY_F10, 0x79},        {KEY_NUMLOCK, 0x90},
    {KEY_SCROLLLOCK, 0x91}, {KEY_KP7, 0x67},        {KEY_KP8, 0x68},
    {KEY_KP9, 0x69},        {KEY_KPMINUS, 0x6D},    {KEY_KP4, 0x64},
    {KEY_KP5, 0x65},        {KEY_KP6, 0x66},        {KEY_KPPLUS, 0x6B},
    {KEY_KP1, 0x61},        {KEY_KP2, 0x62},        {KEY_KP3, 0x63},
    {KEY_KP0, 0x60},        {KEY_KPDOT, 0x6E},      {KEY_102ND, 0xE2},
    {KEY_F11, 0x7A},        {KEY_F12, 0x7B},        {KEY_RO, 0xC1},
    {KEY_HENKAN, 0x1C},     {KEY_MUHENKAN, 0x1D},
    // Windows gives the keypad Enter the main Enter's code.
    {KEY_KPENTER, 0x0D},    {KEY_RIGHTCTRL, 0xA3},  {KEY_KPSLASH, 0x6F},
    {KEY_SYSRQ, 0x2C},      {KEY_RIGHTALT, 0xA5},   {KEY_HOME, 0x24},
    {KEY_UP, 0x26},         {KEY_PAGEUP, 0x21},     {KEY_LEFT, 0x25},
    {KEY_RIGHT, 0x27},      {KEY_END, 0x23},        {KEY_DOWN, 0x28},
    {KEY_PAGEDOWN, 0x22},   {KEY_INSERT, 0x2D},     {KEY_DELETE, 0x2E},
    {KEY_MUTE, 0xAD},       {KEY_VOLUMEDOWN, 0xAE}, {KEY_VOLUMEUP, 0xAF},
    {KEY_PAUSE, 0x13},      {KEY_KPCOMMA, 0x6C},    {KEY_HANGEUL, 0x15},
    {KEY_HANJA, 0x19},      {KEY_LEFTMETA, 0x5B},   {KEY_RIGHTMETA, 0x5C},
    {KEY_COMPOSE, 0x5D},    {KEY_STOP, 0xA9},       {KEY_CALC, 0xB7},
    {KEY_SLEEP, 0x5F},      {KEY_MAIL, 0xB4},       {KEY_BOOKMARKS, 0xAB},
    {KEY_COMPUTER, 0xB6},   {KEY_BACK, 0xA6},       {KEY_FORWARD, 0xA7},
    {KEY_NEXTSONG, 0xB0},   {KEY_PLAYPAUSE, 0xB3},  {KEY_PREVIOUSSONG, 0xB1},
    {KEY_STOPCD, 0xB2},     {KEY_HOMEPAGE, 0xAC},   {KEY_REFRESH, 0xA8},
    {KEY_SEARCH, 0xAA},     {KEY_MEDIA, 0xB5},      {KEY_F13, 0x7C},
    {KEY_F14, 0x7D},        {KEY_F15, 0x7E},        {KEY_F16, 0x7F},
    {KEY_F17, 0x80},        {KEY_F18, 0x81},        {KEY_F19, 0x82},
    {KEY_F20, 0x83},        {KEY_F21, 0x84},        {KEY_F22, 0x85},
    {KEY_F23, 0x86},        {KEY_F24, 0x87},
};

// Keypad keys whose code follows Num Lock: the Num Lock off code of each.
constexpr std::pair<unsigned, std::uint16_t> kKeypadNavigation[] = {
    {KEY_KP7, 0x24}, {KEY_KP8, 0x26}, {KEY_KP9, 0x21}, {KEY_KP4, 0x25},
    {KEY_KP5, 0x0C}, {KEY_KP6, 0x27}, {KEY_KP1, 0x23}, {KEY_KP2, 0x28},
    {KEY_KP3, 0x22}, {KEY_KP0, 0x2D}, {KEY_KPDOT, 0x2E},
};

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

namespace {

// Field offsets of a core key, button or motion event (xKeyButtonPointer).
constexpr std::size_t kTypeOffset = 0;
constexpr std::size_t kDetailOffset = 1;
constexpr std::size_t kRootXOffset = 20;
constexpr std::size_t kRootYOffset = 22;
constexpr std::size_t kStateOffset = 28;
// The top bit of the type marks events sent with SendEvent; they are input all the same.
constexpr unsigned kSendEventBit = 0x80;

template <typename T>
T read_field(const unsigned char* data, std::size_t offset) {
  T value;
  std::memcpy(&value, data + offset, sizeof value);
  return value;
}

}  // namespace

std::optional<InputEvent> decode_recorded_event(const unsigned char* data, std::size_t size,
                                                unsigned num_lock_mask) {
  if (data == nullptr || size < kCoreEventSize) return std::nullopt;
  const unsigned type = data[kTypeOffset] & ~kSendEventBit;
  const unsigned detail = data[kDetailOffset];
  using Kind = InputEvent::Kind;
  using Button = InputEvent::Button;

  InputEvent event;
  switch (type) {
    case kCoreKeyPress:
    case kCoreKeyRelease: {
      const auto state = read_field<std::uint16_t>(data, kStateOffset);
      event.kind = type == kCoreKeyPress ? Kind::KeyPress : Kind::KeyRelease;
      event.virtual_key = virtual_key_for_keycode(detail, (state & num_lock_mask) != 0);
      return event;
    }
    case kCoreButtonPress:
    case kCoreButtonRelease: {
      const bool press = type == kCoreButtonPress;
      // Buttons 4-7 are wheel steps: one notch per press, the release carries nothing.
      if (detail >= 4 && detail <= 7) {
        if (!press) return std::nullopt;
        event.kind = Kind::Wheel;
        if (detail == 4) event.delta_y = 1;
        if (detail == 5) event.delta_y = -1;
        if (detail == 6) event.delta_x = -1;
        if (detail == 7) event.delta_x = 1;
        return event;
      }
      event.kind = press ? Kind::ButtonPress : Kind::ButtonRelease;
      switch (detail) {
        case 1: event.button = Button::Left; break;
        case 2: event.button = Button::Middle; break;
        case 3: event.button = Button::Right; break;
        default:
          // 8 and 9 are the back and forward side buttons (X buttons 1 and 2); any
          // further button continues the numbering.
          event.button = Button::Other;
          event.other_button = static_cast<std::uint8_t>(detail > 7 ? detail - 7 : 0);
          break;
      }
      return event;
    }
    case kCoreMotionNotify:
      event.kind = Kind::MouseMove;
      event.x = read_field<std::int16_t>(data, kRootXOffset);
      event.y = read_field<std::int16_t>(data, kRootYOffset);
      return event;
    default:
      return std::nullopt;
  }
}

}  // namespace sonitap::capture::x11
