// Every pack format read into the one shape the page and the player use: which tone each
// key's press and release plays, variants, defaults, mouse sounds and options, and the
// refusals and notes for what is wrong.

#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "packs/pack_fixtures.hpp"
#include "packs/pack_json.hpp"
#include "packs/pack_store.hpp"

namespace sonitap::packs {
namespace {

using namespace testing;
using nlohmann::json;

class PackFormatsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sonitap-formats-XXXXXX";
    base_ = mkdtemp(pattern);
    store_ = std::make_unique<PackStore>(base_ / "packs");
  }
  void TearDown() override { fs::remove_all(base_); }

  std::variant<InstalledPack, std::string> import(const std::string& name, const std::string& config,
                                                  const std::map<std::string, std::string>& files) {
    write_pack(base_ / "src" / name, config, files);
    return store_->import(base_ / "src" / name);
  }

  // Pitches of a sound's variants, in order.
  std::vector<int> pitches(const InstalledPack& pack, const Sound& sound) const {
    std::vector<int> out;
    for (const Clip& clip : sound) out.push_back(int(std::lround(clip_pitch(*store_, pack.folder, clip) / 10) * 10));
    return out;
  }

  fs::path base_;
  std::unique_ptr<PackStore> store_;
};

const KeySound* find_key(const PackConfig& config, std::string_view code) {
  for (const KeySound& k : config.keys)
    if (k.web_code == code) return &k;
  return nullptr;
}

std::string tone(double hz) { return tones_wav({hz}, 120); }

// v2 "multi": variants for keys without their own, a pack-wide release, per-key releases.
const char* kV2Multi = R"({
  "name": "V2 Multi", "version": 2, "key_define_type": "multi",
  "sound": "press/GENERIC_R{0-2}.wav", "soundup": "release/GENERIC.wav",
  "defines": {"57": "press/SPACE.wav", "14-up": "release/BACKSPACE.wav",
              "28": "press/ENTER.wav", "28-up": "release/ENTER.wav", "nonsense": "x.wav"}
})";
std::map<std::string, std::string> v2_multi_files() {
  return {{"press/GENERIC_R0.wav", tone(300)}, {"press/GENERIC_R1.wav", tone(400)},
          {"press/GENERIC_R2.wav", tone(500)}, {"press/SPACE.wav", tone(600)},
          {"release/BACKSPACE.wav", tone(700)}, {"press/ENTER.wav", tone(800)},
          {"release/ENTER.wav", tone(900)},     {"release/GENERIC.wav", tone(1000)}};
}

struct Expect {
  std::string code;
  std::vector<int> press;    // pitches of its own press variants; empty: none of its own
  std::vector<int> release;  // of its own release
};

TEST_F(PackFormatsTest, EachFormatGivesEveryKeyItsOwnPressAndReleaseTone) {
  const std::string four = tones_wav({400, 500, 600, 700}, 100);
  struct Case {
    std::string name, config;
    std::map<std::string, std::string> files;
    std::size_t keys;
    std::vector<Expect> expect;
    std::vector<int> press, release;  // the pack's defaults
  };
  const std::vector<Case> cases = {
      {"v1 single with a sliced soundup",
       R"({"name":"a","key_define_type":"single","sound":"s.wav","soundup":"u.wav","defines":{"30":[0,100],"28":[100,100]}})",
       {{"s.wav", tones_wav({440, 880}, 100)}, {"u.wav", tones_wav({1320, 1760}, 100)}},
       2, {{"KeyA", {440}, {1320}}, {"Enter", {880}, {1760}}}, {}, {}},
      {"v1 multi with a whole-file soundup",
       R"({"name":"b","key_define_type":"multi","soundup":"up.wav","defines":{"30":"a.wav","57":"space.wav"}})",
       {{"a.wav", tone(660)}, {"space.wav", tone(330)}, {"up.wav", tone(550)}},
       2, {{"KeyA", {660}, {}}, {"Space", {330}, {}}}, {}, {550}},
      {"v2 multi with variants, soundup and -up files", kV2Multi, v2_multi_files(),
       3, {{"Space", {600}, {}}, {"Backspace", {}, {700}}, {"Enter", {800}, {900}}}, {300, 400, 500}, {1000}},
      {"v2 single with -up slices",
       R"({"name":"d","version":"2","key_define_type":"single","sound":"s.wav",
           "defines":{"30":[0,100],"30-up":[100,100],"28":[200,100],"28-up":[300,100]}})",
       {{"s.wav", four}}, 2, {{"KeyA", {400}, {500}}, {"Enter", {600}, {700}}}, {}, {}},
      {"key names, one file with press and release timings",
       R"({"config_version":"2","name":"e","definition_method":"single","audio_file":"s.wav",
           "definitions":{"KeyA":{"timing":[[0,100],[100.5,200]]},"Enter":{"timing":[[200,300]]},
                          "Numpad0":{"timing":[[300,400],[0,100]]}}})",
       {{"s.wav", four}}, 3, {{"KeyA", {400}, {500}}, {"Enter", {600}, {}}, {"Numpad0", {700}, {400}}}, {}, {}},
      {"key names, a file per key",
       R"({"config_version":2,"name":"f","definition_method":"multi",
           "definitions":{"KeyA":{"audio_file":"a{1-2}.wav"},"Space":{"audio_file":"s.wav","timing":[[0,100],[100,200]]}}})",
       {{"a1.wav", tone(300)}, {"a2.wav", tone(350)}, {"s.wav", tones_wav({800, 900}, 100)}},
       2, {{"KeyA", {300, 350}, {}}, {"Space", {800}, {900}}}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = import(c.name, c.config, c.files);
    ASSERT_TRUE(std::holds_alternative<InstalledPack>(r)) << std::get<std::string>(r);
    const InstalledPack& pack = std::get<InstalledPack>(r);
    EXPECT_EQ(pack.config.keys.size(), c.keys);
    EXPECT_TRUE(pack.config.problems.empty());
    EXPECT_EQ(pitches(pack, pack.config.press), c.press);
    EXPECT_EQ(pitches(pack, pack.config.release), c.release);
    for (const Expect& e : c.expect) {
      SCOPED_TRACE(e.code);
      const KeySound* key = find_key(pack.config, e.code);
      ASSERT_NE(key, nullptr);
      EXPECT_EQ(key->press ? pitches(pack, *key->press) : std::vector<int>{}, e.press);
      EXPECT_EQ(key->release ? pitches(pack, *key->release) : std::vector<int>{}, e.release);
    }
  }
  // Every one of them is listed as a usable pack.
  std::vector<BrokenPack> broken;
  EXPECT_EQ(store_->list(&broken).size(), cases.size());
  EXPECT_TRUE(broken.empty());
}

TEST_F(PackFormatsTest, KeyNamePacksCarryOptionsIconMouseSoundsAndACountOfUnknownKeys) {
  const auto r = import("named", R"({
    "config_version": "2", "name": "Named", "id": "named-pack", "author": "someone", "tags": ["soft", 3],
    "icon": "icon.png", "definition_method": "single", "audio_file": "s.wav",
    "options": {"recommended_volume": 0.5, "random_pitch": true},
    "definitions": {"KeyA": {"timing": [[0, 100]]}, "FooKey": {"timing": [[0, 100]]}, "Mystery": null,
                    "MouseLeft": {"timing": [[100, 200]]}, "MouseWheelDown": {"timing": [[200, 300]]},
                    "KeyB": {"timing": [[0, 1e308]]}, "MouseRight": {"timing": [[0]]}}
  })", {{"s.wav", tones_wav({400, 500, 600}, 100)}, {"icon.png", "\x89PNG\r\n"}});
  ASSERT_TRUE(std::holds_alternative<InstalledPack>(r)) << std::get<std::string>(r);
  const InstalledPack& pack = std::get<InstalledPack>(r);
  EXPECT_EQ(pitches(pack, pack.config.mouse.at("left")), std::vector<int>{500});
  EXPECT_EQ(pitches(pack, pack.config.mouse.at("scroll-down")), std::vector<int>{600});

  const json page = json::parse(packs_json(store_->list()))[0];
  EXPECT_EQ(page["id"], "pack:named-pack");
  EXPECT_EQ(page["format"], "key-names");
  EXPECT_EQ(page["author"], "someone");
  EXPECT_EQ(page["tags"], json::parse(R"(["soft"])"));
  EXPECT_EQ(page["icon"], "icon.png");
  EXPECT_EQ(page["gain"], 0.5);
  EXPECT_EQ(page["randomPitch"], 0.05);
  EXPECT_EQ(page["ignoredKeys"], 2);
  EXPECT_EQ(page["keys"].size(), 1u);
  EXPECT_EQ(page["mouse"]["left"], json::parse(R"([{"file":"s.wav","start":100.0,"duration":100.0}])"));
  EXPECT_FALSE(page["mouse"].contains("right"));  // the default click stays
  // A bad definition costs its own key only, and the pack says which.
  EXPECT_EQ(page["problems"], json::parse(R"(["KeyB: a slice may start and last at most an hour",
    "MouseRight: \"timing\" must be [[press_start, press_end], [release_start, release_end]], each end after its start"])"));

  EXPECT_TRUE(page["mouseRelease"].empty());  // one timing pair: the button goes up silently

  // A pack of mouse sounds only is a pack too; a button's second timing pair is its release.
  const auto mouse = import("mouse", R"({"config_version":"2","name":"Mouse","definition_method":"single",
    "audio_file":"m.wav","definitions":{"MouseLeft":{"timing":[[0,100],[200,300]]},"MouseRight":{"timing":[[100,200]]}}})",
                            {{"m.wav", tones_wav({700, 800, 900}, 100)}});
  ASSERT_TRUE(std::holds_alternative<InstalledPack>(mouse)) << std::get<std::string>(mouse);
  const PackConfig& config = std::get<InstalledPack>(mouse).config;
  EXPECT_TRUE(config.keys.empty());
  EXPECT_EQ(config.mouse.size(), 2u);
  ASSERT_EQ(config.mouse_release.size(), 1u);
  EXPECT_EQ(pitches(std::get<InstalledPack>(mouse), config.mouse_release.at("left")), std::vector<int>{900});
  const json listed = json::parse(packs_json({std::get<InstalledPack>(mouse)}))[0];
  EXPECT_EQ(listed["mouseRelease"]["left"], json::parse(R"([{"file":"m.wav","start":200.0,"duration":100.0}])"));
  EXPECT_FALSE(listed["mouseRelease"].contains("right"));
}

TEST_F(PackFormatsTest, MissingVariantsAndReleasesAreNotedAndTheRestPlays) {
  auto files = v2_multi_files();
  files.erase("press/GENERIC_R2.wav");
  files.erase("release/ENTER.wav");
  const auto r = import("partial", kV2Multi, files);
  ASSERT_TRUE(std::holds_alternative<InstalledPack>(r)) << std::get<std::string>(r);
  const InstalledPack& pack = std::get<InstalledPack>(r);
  EXPECT_EQ(pack.config.problems,
            (std::vector<std::string>{"press/GENERIC_R2.wav is missing", "release/ENTER.wav is missing"}));
  EXPECT_EQ(pitches(pack, pack.config.press), (std::vector<int>{300, 400}));
  // Enter's release is silent, not the pack-wide one.
  ASSERT_TRUE(find_key(pack.config, "Enter")->release.has_value());
  EXPECT_TRUE(find_key(pack.config, "Enter")->release->empty());
  // The listing says the same after a restart.
  EXPECT_EQ(json::parse(packs_json(store_->list()))[0]["problems"].size(), 2u);
}

TEST_F(PackFormatsTest, BadRangesTimingsAndOptionsAreRefusedWithTheirReason) {
  const std::string wav = tone(440);
  struct Case {
    const char* name;
    std::string config;
    std::string reason;
  };
  const auto multi = [](const std::string& sound) {
    return R"({"key_define_type":"multi","sound":")" + sound + R"(","defines":{"30":"a.wav"}})";
  };
  const auto named = [](const std::string& definition, const std::string& options = "{}") {
    return R"({"config_version":"2","definition_method":"single","audio_file":"a.wav","options":)" + options +
           R"(,"definitions":{"KeyA":)" + definition + "}}";
  };
  const std::vector<Case> cases = {
      {"backwards range", multi("press/X{5-2}.wav"), "press/X{5-2}.wav: the range runs backwards"},
      {"huge range", multi("press/X{0-100000}.wav"), "press/X{0-100000}.wav: a range may name at most 64 files"},
      {"overflowing range", multi("X{0-99999999999999999999}.wav"), "a range may name at most 64 files"},
      {"two ranges", multi("X{0-1}_{0-1}.wav"), "one range per file name"},
      {"range leaving the folder", multi("../X{0-1}.wav"), "file name leaves the pack folder"},
      {"end before start", named(R"({"timing":[[100,50]]})"), "KeyA: \"timing\" must be"},
      {"one number", named(R"({"timing":[[0]]})"), "KeyA: \"timing\" must be"},
      {"three pairs", named(R"({"timing":[[0,1],[1,2],[2,3]]})"), "KeyA: \"timing\" must be"},
      {"flat pair", named(R"({"timing":[0,100]})"), "KeyA: \"timing\" must be"},
      {"slice over an hour", named(R"({"timing":[[0,1e308]]})"), "KeyA: a slice may start and last at most an hour"},
      {"scan-code slice over an hour", R"({"key_define_type":"single","sound":"a.wav","defines":{"30":[3600001,10]}})",
       "KeyA: a slice may start and last at most an hour"},
      {"negative volume", named(R"({"timing":[[0,100]]})", R"({"recommended_volume":-1})"),
       "\"recommended_volume\" must be a number from 0"},
      {"pitch as text", named(R"({"timing":[[0,100]]})", R"({"random_pitch":"lots"})"), "\"random_pitch\" must be"},
      {"no method", R"({"config_version":"2","definitions":{}})", "\"definition_method\" must be"},
      {"version as object", R"({"version":{},"key_define_type":"multi","defines":{"30":"a.wav"}})",
       "\"version\" must be a number or a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto r = import(c.name, c.config, {{"a.wav", wav}});
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find(c.reason), std::string::npos) << std::get<std::string>(r);
  }
}

TEST_F(PackFormatsTest, ExpandingVariantsCountsFirstAndPadsLikeTheFirstNumber) {
  EXPECT_EQ(std::get<std::vector<std::string>>(expand_variants("k{08-11}.ogg")),
            (std::vector<std::string>{"k08.ogg", "k09.ogg", "k10.ogg", "k11.ogg"}));
  EXPECT_EQ(std::get<std::vector<std::string>>(expand_variants("plain{x}.ogg")),
            std::vector<std::string>{"plain{x}.ogg"});
  EXPECT_EQ(std::get<std::vector<std::string>>(expand_variants("k{3-3}.ogg")), std::vector<std::string>{"k3.ogg"});
  // Refused before anything is made, however wide.
  EXPECT_TRUE(std::holds_alternative<std::string>(expand_variants("k{0-4294967295}.ogg")));
}

}  // namespace
}  // namespace sonitap::packs
