#include <gtest/gtest.h>

#include <set>

#include "keys/web_key_codes.hpp"
#include "packs/pack_key_codes.hpp"

namespace sonitap::packs {
namespace {

TEST(PackKeyCodes, KnownKeysInEveryForm) {
  struct Case {
    std::uint32_t code;
    std::uint16_t vk;
    std::string_view web;
  };
  const Case cases[] = {
      {1, 0x1B, "Escape"},        {2, 0x31, "Digit1"},       {11, 0x30, "Digit0"},
      {14, 0x08, "Backspace"},    {16, 'Q', "KeyQ"},         {30, 'A', "KeyA"},
      {50, 'M', "KeyM"},          {57, 0x20, "Space"},       {58, 0x14, "CapsLock"},
      {59, 0x70, "F1"},           {88, 0x7B, "F12"},         {71, 0x67, "Numpad7"},
      {83, 0x6E, "NumpadDecimal"}, {3612, 0x0D, "Enter"}, {3613, 0xA3, "ControlRight"},
      {3640, 0xA5, "AltRight"},   {3655, 0x24, "Home"},      {3663, 0x23, "End"},
      {3666, 0x2D, "Insert"},     {3667, 0x2E, "Delete"},    {3675, 0x5B, "MetaLeft"},
      {57416, 0x26, "ArrowUp"},   {57419, 0x25, "ArrowLeft"}, {57421, 0x27, "ArrowRight"},
      {57424, 0x28, "ArrowDown"}, {60999, 0x24, "Home"},     {61000, 0x26, "ArrowUp"},
      {61001, 0x21, "PageUp"},    {61003, 0x25, "ArrowLeft"}, {61005, 0x27, "ArrowRight"},
      {61007, 0x23, "End"},       {61008, 0x28, "ArrowDown"}, {61009, 0x22, "PageDown"},
      {61010, 0x2D, "Insert"},    {61011, 0x2E, "Delete"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const auto key = pack_key(c.code);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(key->virtual_key, c.vk);
    EXPECT_EQ(key->web_code, c.web);
  }
  // Unknown codes, and keys the listener never reports (Print Screen, Num Lock, the ISO key).
  for (std::uint32_t unknown : {0u, 84u, 89u, 3584u, 3656u, 57372u + 100u, 61012u, 70000u, 3639u, 69u, 86u}) {
    EXPECT_FALSE(pack_key(unknown).has_value()) << unknown;
  }
}

// Host and page agree on every key: each pack key's web code is the listener's for its
// virtual key, and every key the listener reports has a pack code.
TEST(PackKeyCodes, TableIsSortedAndAgreesWithTheListenersTable) {
  std::uint32_t previous = 0;
  std::set<std::string_view> web_codes;
  for (const PackKey& key : pack_key_table()) {
    EXPECT_GT(key.pack_code, previous);
    previous = key.pack_code;
    web_codes.insert(key.web_code);
    EXPECT_EQ(keys::web_key_code(key.virtual_key), key.web_code) << key.pack_code;
  }
  for (const auto& [vk, web] : keys::KEY_CODE_TABLE) EXPECT_TRUE(web_codes.count(web)) << web;
}

}  // namespace
}  // namespace sonitap::packs
