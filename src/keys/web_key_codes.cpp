#include "keys/web_key_codes.hpp"

namespace sonitap::keys {

constexpr std::array<std::pair<std::uint16_t, std::string_view>, kKeyCodeTableSize> KEY_CODE_TABLE{{
    {0x08, "Backspace"},      {0x09, "Tab"},           {0x0D, "Enter"},
    {0x14, "CapsLock"},       {0x1B, "Escape"},        {0x20, "Space"},
    {0x21, "PageUp"},         {0x22, "PageDown"},      {0x23, "End"},
    {0x24, "Home"},           {0x25, "ArrowLeft"},     {0x26, "ArrowUp"},
    {0x27, "ArrowRight"},     {0x28, "ArrowDown"},     {0x2D, "Insert"},
    {0x2E, "Delete"},         {0x30, "Digit0"},        {0x31, "Digit1"},
    {0x32, "Digit2"},         {0x33, "Digit3"},        {0x34, "Digit4"},
    {0x35, "Digit5"},         {0x36, "Digit6"},        {0x37, "Digit7"},
    {0x38, "Digit8"},         {0x39, "Digit9"},        {0x41, "KeyA"},
    {0x42, "KeyB"},           {0x43, "KeyC"},          {0x44, "KeyD"},
    {0x45, "KeyE"},           {0x46, "KeyF"},          {0x47, "KeyG"},
    {0x48, "KeyH"},           {0x49, "KeyI"},          {0x4A, "KeyJ"},
    {0x4B, "KeyK"},           {0x4C, "KeyL"},          {0x4D, "KeyM"},
    {0x4E, "KeyN"},           {0x4F, "KeyO"},          {0x50, "KeyP"},
    {0x51, "KeyQ"},           {0x52, "KeyR"},          {0x53, "KeyS"},
    {0x54, "KeyT"},           {0x55, "KeyU"},          {0x56, "KeyV"},
    {0x57, "KeyW"},           {0x58, "KeyX"},          {0x59, "KeyY"},
    {0x5A, "KeyZ"},           {0x5B, "MetaLeft"},      {0x5C, "MetaRight"},
    {0x5D, "ContextMenu"},    {0x60, "Numpad0"},       {0x61, "Numpad1"},
    {0x62, "Numpad2"},        {0x63, "Numpad3"},       {0x64, "Numpad4"},
    {0x65, "Numpad5"},        {0x66, "Numpad6"},       {0x67, "Numpad7"},
    {0x68, "Numpad8"},        {0x69, "Numpad9"},       {0x6A, "NumpadMultiply"},
    {0x6B, "NumpadAdd"},      {0x6D, "NumpadSubtract"}, {0x6E, "NumpadDecimal"},
    {0x6F, "NumpadDivide"},   {0x70, "F1"},            {0x71, "F2"},
    {0x72, "F3"},             {0x73, "F4"},            {0x74, "F5"},
    {0x75, "F6"},             {0x76, "F7"},            {0x77, "F8"},
    {0x78, "F9"},             {0x79, "F10"},           {0x7A, "F11"},
    {0x7B, "F12"},            {0xA0, "ShiftLeft"},     {0xA1, "ShiftRight"},
    {0xA2, "ControlLeft"},    {0xA3, "ControlRight"},  {0xA4, "AltLeft"},
    {0xA5, "AltRight"},       {0xBA, "Semicolon"},     {0xBB, "Equal"},
    {0xBC, "Comma"},          {0xBD, "Minus"},         {0xBE, "Period"},
    {0xBF, "Slash"},          {0xC0, "Backquote"},     {0xDB, "BracketLeft"},
    {0xDC, "Backslash"},      {0xDD, "BracketRight"},  {0xDE, "Quote"},
}};

namespace {

// Every virtual-key code of the table is below 0x100, so a direct index replaces a search.
constexpr std::size_t kIndexSize = 0x100;

constexpr std::array<std::string_view, kIndexSize> kIndex = [] {
  std::array<std::string_view, kIndexSize> codes{};
  for (const auto& [vk, code] : KEY_CODE_TABLE) codes[vk] = code;
  return codes;
}();

}  // namespace

std::optional<std::string_view> web_key_code(std::uint16_t virtual_key) {
  if (virtual_key >= kIndexSize) return std::nullopt;
  const std::string_view code = kIndex[virtual_key];
  if (code.empty()) return std::nullopt;
  return code;
}

}  // namespace sonitap::keys
