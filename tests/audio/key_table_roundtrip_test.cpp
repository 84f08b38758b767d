// The key sound table the page sends, read by the host: for each case of the fixture (a
// built-in profile, a sliced pack, a pack of per-key files with variants and releases) the
// host's rules, drawing 0.75 every time as the page did, must start exactly what the page's
// own player started for the same presses, releases and clicks. The fixture is written by
// ui/audio/keySounds/keySoundTableRoundTrip.test.ts.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "audio/key_sounds/key_sound_rules.hpp"
#include "audio/key_sounds/key_sound_table.hpp"

namespace sonitap::audio {
namespace {

struct Step {
  std::string what, name, expected;
};

struct Case {
  std::string name;
  std::map<std::uint32_t, std::size_t> buffers;  // id -> frames
  std::string table;
  std::vector<Step> steps;
};

std::vector<Case> read_cases() {
  std::ifstream in(SONITAP_KEY_TABLE_FIXTURE);
  std::vector<Case> cases;
  bool in_table = false;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    if (line.rfind("case ", 0) == 0) {
      cases.push_back({line.substr(5), {}, {}, {}});
    } else if (line == "table") {
      in_table = true;
    } else if (line == "end") {
      in_table = false;
    } else if (in_table) {
      cases.back().table += (cases.back().table.empty() ? "" : "\n") + line;
    } else if (line.rfind("buffer ", 0) == 0) {
      std::istringstream words(line.substr(7));
      std::uint32_t id = 0;
      std::size_t frames = 0;
      words >> id >> frames;
      cases.back().buffers[id] = frames;
    } else {
      const auto arrow = line.find(" -> ");
      std::istringstream words(line.substr(0, arrow));
      Step step;
      words >> step.what >> step.name;
      step.expected = line.substr(arrow + 4);
      cases.back().steps.push_back(step);
    }
  }
  return cases;
}

// The decision in the fixture's words: "buffer offset duration gain rate pan", or "none".
struct Heard {
  std::uint32_t buffer = 0;
  double offset = 0, duration = 0, gain = 0, rate = 0;
  bool panned = false;
  double pan = 0;
};

Heard parse_heard(const std::string& text) {
  std::istringstream words(text);
  std::string buffer, offset, duration, gain, rate, pan;
  words >> buffer >> offset >> duration >> gain >> rate >> pan;
  Heard h;
  h.buffer = static_cast<std::uint32_t>(std::stoul(buffer));
  h.offset = std::stod(offset);
  h.duration = duration == "-" ? INFINITY : std::stod(duration);
  h.gain = std::stod(gain);
  h.rate = std::stod(rate);
  h.panned = pan != "-";
  h.pan = h.panned ? std::stod(pan) : 0;
  return h;
}

KeyInput::Kind mouse_kind(const std::string& name) {
  if (name == "left") return KeyInput::Kind::LeftButton;
  if (name == "right") return KeyInput::Kind::RightButton;
  return name == "scroll-up" ? KeyInput::Kind::WheelUp : KeyInput::Kind::WheelDown;
}

TEST(KeyTableRoundTrip, TheHostDecidesWhatThePagesPlayerPlayed) {
  const auto cases = read_cases();
  ASSERT_EQ(cases.size(), 3u) << "fixture " << SONITAP_KEY_TABLE_FIXTURE;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::map<std::uint32_t, SharedBuffer> buffers;
    std::map<const AudioBuffer*, std::uint32_t> ids;
    for (const auto& [id, frames] : c.buffers) {
      buffers[id] = std::make_shared<AudioBuffer>(AudioBuffer::silent(1, frames, 44100));
      ids[buffers[id].get()] = id;
    }
    // Any one-to-one numbering of the key codes does: the same lookup serves the steps.
    std::map<std::string, std::uint16_t, std::less<>> codes;
    KeySoundLookups lookups{
        [&](std::uint32_t id) { return buffers.count(id) ? buffers[id] : SharedBuffer{}; },
        [&](std::string_view code) -> std::optional<std::uint16_t> {
          auto it = codes.find(code);
          if (it == codes.end()) it = codes.emplace(std::string(code), static_cast<std::uint16_t>(codes.size() + 1)).first;
          return it->second;
        }};
    auto parsed = parse_key_sound_table(c.table, lookups);
    ASSERT_TRUE(std::holds_alternative<std::unique_ptr<KeySoundTable>>(parsed)) << std::get<std::string>(parsed);
    auto& table = *std::get<std::unique_ptr<KeySoundTable>>(parsed);

    KeySoundRules rules;
    auto random = VariationRandom::constant(0.75);
    std::int64_t now = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.what + " " + step.name);
      KeyInput input;
      input.time_ns = now += 1'000'000'000;
      if (step.what == "mouse") {
        input.kind = mouse_kind(step.name);
      } else {
        ASSERT_TRUE(codes.count(step.name));
        input.kind = step.what == "press" ? KeyInput::Kind::KeyDown : KeyInput::Kind::KeyUp;
        input.virtual_key = static_cast<std::uint8_t>(codes.at(step.name));
      }
      const auto decided = rules.decide(table, input, random);
      if (step.expected == "none") {
        EXPECT_FALSE(decided.has_value());
        continue;
      }
      ASSERT_TRUE(decided.has_value());
      const Heard page = parse_heard(step.expected);
      EXPECT_EQ(ids[decided->buffer], page.buffer);
      EXPECT_NEAR(decided->offset, page.offset, 1e-9);
      if (std::isinf(page.duration)) EXPECT_TRUE(std::isinf(decided->duration));
      else EXPECT_NEAR(decided->duration, page.duration, 1e-9);
      EXPECT_NEAR(decided->gain, page.gain, 1e-5);
      EXPECT_NEAR(decided->rate, page.rate, 1e-5);
      EXPECT_EQ(decided->panned, page.panned);
      EXPECT_NEAR(decided->pan, page.pan, 1e-5);
    }
  }
}

}  // namespace
}  // namespace sonitap::audio
