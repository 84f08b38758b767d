#include "packs/pack_key_codes.hpp"

#include <algorithm>
#include <array>

namespace sonitap::packs {
namespace {

constexpr std::uint32_t kE0 = 0x0E00;         // E0-prefixed keys as packs write them
constexpr std::uint32_t kArrow = 0xE000;      // the arrows' own form
constexpr std::uint32_t kNavigation = 0xEE00;  // the navigation block's second set

struct Key {
  std::uint32_t scan;
  std::uint16_t vk;
  std::string_view web;
};

// Set 1 make codes without a prefix.
constexpr Key kPlain[] = {
    {0x01, 0x1B, "Escape"},      {0x02, 0x31, "Digit1"},       {0x03, 0x32, "Digit2"},
    {0x04, 0x33, "Digit3"},      {0x05, 0x34, "Digit4"},       {0x06, 0x35, "Digit5"},
    {0x07, 0x36, "Digit6"},      {0x08, 0x37, "Digit7"},       {0x09, 0x38, "Digit8"},
    {0x0A, 0x39, "Digit9"},      {0x0B, 0x30, "Digit0"},       {0x0C, 0xBD, "Minus"},
    {0x0D, 0xBB, "Equal"},       {0x0E, 0x08, "Backspace"},    {0x0F, 0x09, "Tab"},
    {0x10, 'Q', "KeyQ"},         {0x11, 'W', "KeyW"},          {0x12, 'E', "KeyE"},
    {0x13, 'R', "KeyR"},         {0x14, 'T', "KeyT"},          {0x15, 'Y', "KeyY"},
    {0x16, 'U', "KeyU"},         {0x17, 'I', "KeyI"},          {0x18, 'O', "KeyO"},
    {0x19, 'P', "KeyP"},         {0x1A, 0xDB, "BracketLeft"},  {0x1B, 0xDD, "BracketRight"},
    {0x1C, 0x0D, "Enter"},       {0x1D, 0xA2, "ControlLeft"},  {0x1E, 'A', "KeyA"},
    {0x1F, 'S', "KeyS"},         {0x20, 'D', "KeyD"},          {0x21, 'F', "KeyF"},
    {0x22, 'G', "KeyG"},         {0x23, 'H', "KeyH"},          {0x24, 'J', "KeyJ"},
    {0x25, 'K', "KeyK"},         {0x26, 'L', "KeyL"},          {0x27, 0xBA, "Semicolon"},
    {0x28, 0xDE, "Quote"},       {0x29, 0xC0, "Backquote"},    {0x2A, 0xA0, "ShiftLeft"},
    {0x2B, 0xDC, "Backslash"},   {0x2C, 'Z', "KeyZ"},          {0x2D, 'X', "KeyX"},
    {0x2E, 'C', "KeyC"},         {0x2F, 'V', "KeyV"},          {0x30, 'B', "KeyB"},
    {0x31, 'N', "KeyN"},         {0x32, 'M', "KeyM"},          {0x33, 0xBC, "Comma"},
    {0x34, 0xBE, "Period"},      {0x35, 0xBF, "Slash"},        {0x36, 0xA1, "ShiftRight"},
    {0x37, 0x6A, "NumpadMultiply"}, {0x38, 0xA4, "AltLeft"},   {0x39, 0x20, "Space"},
    {0x3A, 0x14, "CapsLock"},    {0x3B, 0x70, "F1"},           {0x3C, 0x71, "F2"},
    {0x3D, 0x72, "F3"},          {0x3E, 0x73, "F4"},           {0x3F, 0x74, "F5"},
    {0x40, 0x75, "F6"},          {0x41, 0x76, "F7"},           {0x42, 0x77, "F8"},
    {0x43, 0x78, "F9"},          {0x44, 0x79, "F10"},          {0x45, 0x90, "NumLock"},
    {0x46, 0x91, "ScrollLock"},  {0x47, 0x67, "Numpad7"},      {0x48, 0x68, "Numpad8"},
    {0x49, 0x69, "Numpad9"},     {0x4A, 0x6D, "NumpadSubtract"}, {0x4B, 0x64, "Numpad4"},
    {0x4C, 0x65, "Numpad5"},     {0x4D, 0x66, "Numpad6"},      {0x4E, 0x6B, "NumpadAdd"},
    {0x4F, 0x61, "Numpad1"},     {0x50, 0x62, "Numpad2"},      {0x51, 0x63, "Numpad3"},
    {0x52, 0x60, "Numpad0"},     {0x53, 0x6E, "NumpadDecimal"}, {0x56, 0xE2, "IntlBackslash"},
    {0x57, 0x7A, "F11"},         {0x58, 0x7B, "F12"},
};

// Set 1 make codes sent after E0, other than the arrows. Windows gives the keypad Enter
// the main Enter's virtual key; the web code keeps them apart.
constexpr Key kExtended[] = {
    {0x1C, 0x0D, "NumpadEnter"}, {0x1D, 0xA3, "ControlRight"}, {0x35, 0x6F, "NumpadDivide"},
    {0x37, 0x2C, "PrintScreen"}, {0x38, 0xA5, "AltRight"},     {0x47, 0x24, "Home"},
    {0x49, 0x21, "PageUp"},      {0x4F, 0x23, "End"},          {0x51, 0x22, "PageDown"},
    {0x52, 0x2D, "Insert"},      {0x53, 0x2E, "Delete"},       {0x5B, 0x5B, "MetaLeft"},
    {0x5C, 0x5C, "MetaRight"},   {0x5D, 0x5D, "ContextMenu"},
};

constexpr Key kArrows[] = {
    {0x48, 0x26, "ArrowUp"}, {0x4B, 0x25, "ArrowLeft"}, {0x4D, 0x27, "ArrowRight"}, {0x50, 0x28, "ArrowDown"},
};

// The navigation block's second set: Home, Up, Page Up, Left, Right, End, Down, Page Down,
// Insert, Delete.
constexpr std::uint32_t kNavigationScans[] = {0x47, 0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53};

constexpr std::size_t kTableSize = std::size(kPlain) + std::size(kExtended) + std::size(kArrows) +
                                   std::size(kNavigationScans);

constexpr Key find_extended(std::uint32_t scan) {
  for (const Key& k : kExtended)
    if (k.scan == scan) return k;
  for (const Key& k : kArrows)
    if (k.scan == scan) return k;
  return {};
}

constexpr std::array<PackKey, kTableSize> build_table() {
  std::array<PackKey, kTableSize> table{};
  std::size_t n = 0;
  for (const Key& k : kPlain) table[n++] = {k.scan, k.vk, k.web};
  for (const Key& k : kExtended) table[n++] = {kE0 + k.scan, k.vk, k.web};
  for (const Key& k : kArrows) table[n++] = {kArrow + k.scan, k.vk, k.web};
  for (std::uint32_t scan : kNavigationScans) {
    const Key k = find_extended(scan);
    table[n++] = {kNavigation + scan, k.vk, k.web};
  }
  std::sort(table.begin(), table.end(), [](const PackKey& a, const PackKey& b) { return a.pack_code < b.pack_code; });
  return table;
}

constexpr std::array<PackKey, kTableSize> kTable = build_table();

}  // namespace

std::span<const PackKey> pack_key_table() { return kTable; }

std::optional<PackKey> pack_key(std::uint32_t pack_code) {
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), pack_code,
                                   [](const PackKey& k, std::uint32_t code) { return k.pack_code < code; });
  if (it == kTable.end() || it->pack_code != pack_code) return std::nullopt;
  return *it;
}

}  // namespace sonitap::packs
