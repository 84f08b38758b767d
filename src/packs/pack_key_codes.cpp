#include "packs/pack_key_codes.hpp"

#include <algorithm>
#include <array>

#include "keys/web_key_codes.hpp"

namespace sonitap::packs {
namespace {

constexpr std::uint32_t kE0 = 0x0E00;         // E0-prefixed keys as packs write them
constexpr std::uint32_t kArrow = 0xE000;      // the arrows' own form
constexpr std::uint32_t kNavigation = 0xEE00;  // the navigation block's second set

struct Key {
  std::uint32_t scan;
  std::uint16_t vk;
};

// Set 1 make codes without a prefix.
constexpr Key kPlain[] = {
    {0x01, 0x1B},      {0x02, 0x31},       {0x03, 0x32},
    {0x04, 0x33},      {0x05, 0x34},       {0x06, 0x35},
    {0x07, 0x36},      {0x08, 0x37},       {0x09, 0x38},
    {0x0A, 0x39},      {0x0B, 0x30},       {0x0C, 0xBD},
    {0x0D, 0xBB},       {0x0E, 0x08},    {0x0F, 0x09},
    {0x10, 'Q'},         {0x11, 'W'},          {0x12, 'E'},
    {0x13, 'R'},         {0x14, 'T'},          {0x15, 'Y'},
    {0x16, 'U'},         {0x17, 'I'},          {0x18, 'O'},
    {0x19, 'P'},         {0x1A, 0xDB},  {0x1B, 0xDD},
    {0x1C, 0x0D},       {0x1D, 0xA2},  {0x1E, 'A'},
    {0x1F, 'S'},         {0x20, 'D'},          {0x21, 'F'},
    {0x22, 'G'},         {0x23, 'H'},          {0x24, 'J'},
    {0x25, 'K'},         {0x26, 'L'},          {0x27, 0xBA},
    {0x28, 0xDE},       {0x29, 0xC0},    {0x2A, 0xA0},
    {0x2B, 0xDC},   {0x2C, 'Z'},          {0x2D, 'X'},
    {0x2E, 'C'},         {0x2F, 'V'},          {0x30, 'B'},
    {0x31, 'N'},         {0x32, 'M'},          {0x33, 0xBC},
    {0x34, 0xBE},      {0x35, 0xBF},        {0x36, 0xA1},
    {0x37, 0x6A}, {0x38, 0xA4},   {0x39, 0x20},
    {0x3A, 0x14},    {0x3B, 0x70},           {0x3C, 0x71},
    {0x3D, 0x72},          {0x3E, 0x73},           {0x3F, 0x74},
    {0x40, 0x75},          {0x41, 0x76},           {0x42, 0x77},
    {0x43, 0x78},          {0x44, 0x79},          {0x45, 0x90},
    {0x46, 0x91},  {0x47, 0x67},      {0x48, 0x68},
    {0x49, 0x69},     {0x4A, 0x6D}, {0x4B, 0x64},
    {0x4C, 0x65},     {0x4D, 0x66},      {0x4E, 0x6B},
    {0x4F, 0x61},     {0x50, 0x62},      {0x51, 0x63},
    {0x52, 0x60},     {0x53, 0x6E}, {0x56, 0xE2},
    {0x57, 0x7A},         {0x58, 0x7B},
};

// Set 1 make codes sent after E0, other than the arrows. Windows gives the keypad Enter
// the main Enter's virtual key, so it stands for Enter where the pack has no Enter.
constexpr Key kExtended[] = {
    {0x1C, 0x0D}, {0x1D, 0xA3}, {0x35, 0x6F},
    {0x37, 0x2C}, {0x38, 0xA5},     {0x47, 0x24},
    {0x49, 0x21},      {0x4F, 0x23},          {0x51, 0x22},
    {0x52, 0x2D},      {0x53, 0x2E},       {0x5B, 0x5B},
    {0x5C, 0x5C},   {0x5D, 0x5D},
};

constexpr Key kArrows[] = {
    {0x48, 0x26}, {0x4B, 0x25}, {0x4D, 0x27}, {0x50, 0x28},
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

struct Code {
  std::uint32_t pack_code;
  std::uint16_t vk;
};

constexpr std::array<Code, kTableSize> build_table() {
  std::array<Code, kTableSize> table{};
  std::size_t n = 0;
  for (const Key& k : kPlain) table[n++] = {k.scan, k.vk};
  for (const Key& k : kExtended) table[n++] = {kE0 + k.scan, k.vk};
  for (const Key& k : kArrows) table[n++] = {kArrow + k.scan, k.vk};
  for (std::uint32_t scan : kNavigationScans) table[n++] = {kNavigation + scan, find_extended(scan).vk};
  std::sort(table.begin(), table.end(), [](const Code& a, const Code& b) { return a.pack_code < b.pack_code; });
  return table;
}

constexpr std::array<Code, kTableSize> kTable = build_table();

}  // namespace

std::vector<PackKey> pack_key_table() {
  std::vector<PackKey> keys;
  for (const Code& c : kTable)
    if (const auto key = pack_key(c.pack_code)) keys.push_back(*key);
  return keys;
}

std::optional<PackKey> pack_key(std::uint32_t pack_code) {
  const auto it = std::lower_bound(kTable.begin(), kTable.end(), pack_code,
                                   [](const Code& c, std::uint32_t code) { return c.pack_code < code; });
  if (it == kTable.end() || it->pack_code != pack_code) return std::nullopt;
  // The web code comes from the listener's own table: a key it never reports plays nothing.
  const auto web = keys::web_key_code(it->vk);
  if (!web) return std::nullopt;
  return PackKey{pack_code, it->vk, *web};
}

}  // namespace sonitap::packs
