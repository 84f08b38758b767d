#include "text/display_text.hpp"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace sonitap {
namespace {

TEST(DisplayText, AnyBytesBecomeValidTextWithoutHiddenCharacters) {
  const std::string fffd = "\xEF\xBF\xBD";
  const struct {
    const char* name;
    std::string raw;
    std::string shown;
  } cases[] = {
      {"plain and accented", "caf\xC3\xA9 keys", "caf\xC3\xA9 keys"},
      {"Latin-1 byte", "caf\xE9.wav", "caf" + fffd + ".wav"},
      {"cut sequence at the end", "a\xE2\x82", "a" + fffd + fffd},
      {"overlong slash", "\xC0\xAF", fffd + fffd},
      {"surrogate", "\xED\xA0\x80", fffd + fffd + fffd},
      {"controls and line breaks", "a\tb\nc\x1B[31m\x7F", "abc[31m"},
      {"direction override", "evil\xE2\x80\xAEvaw.exe", "evilvaw.exe"},
      {"isolates and marks", "\xE2\x81\xA6x\xE2\x81\xA9\xE2\x80\x8F", "x"},
      {"long name cut", std::string(70, 'k'), std::string(60, 'k') + "\xE2\x80\xA6"},
      {"exactly the length", std::string(60, 'k'), std::string(60, 'k')},
      {"hidden characters do not count", std::string(60, 'k') + "\n", std::string(60, 'k')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string shown = display_text(c.raw);
    EXPECT_EQ(shown, c.shown);
    EXPECT_NO_THROW(nlohmann::json(shown).dump());  // strict UTF-8 check
  }
  EXPECT_EQ(display_text("\xE5\xA4\xAA\xE9\xBC\x93\xF0\x9F\xA5\x81", 2),
            "\xE5\xA4\xAA\xE9\xBC\x93\xE2\x80\xA6");
}

}  // namespace
}  // namespace sonitap
