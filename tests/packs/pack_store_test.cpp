#include <gtest/gtest.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "audio/decode/decode.hpp"
#include "packs/pack_folder.hpp"
#include "packs/pack_json.hpp"
#include "packs/pack_store.hpp"
#include "packs/pack_fixtures.hpp"

namespace sonitap::packs {
namespace {

using namespace testing;
using nlohmann::json;

class PackStoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sonitap-packs-XXXXXX";
    base_ = mkdtemp(pattern);
    store_ = std::make_unique<PackStore>(base_ / "packs");
  }
  void TearDown() override { fs::remove_all(base_); }

  // Names under the packs folder, staging leftovers included.
  std::vector<std::string> installed() const {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(store_->root(), ec)) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }

  InstalledPack import_ok(const fs::path& source) {
    auto r = store_->import(source);
    if (auto* error = std::get_if<std::string>(&r)) {
      ADD_FAILURE() << *error;
      return {};
    }
    return std::get<InstalledPack>(r);
  }

  fs::path base_;
  std::unique_ptr<PackStore> store_;
};

// Pitch of the first variant a key of the installed pack plays on press (or release).
double played_pitch(const PackStore& store, const InstalledPack& pack, std::string_view web_code, bool up = false) {
  for (const KeySound& k : pack.config.keys) {
    if (k.web_code != web_code) continue;
    const std::optional<Sound>& sound = up ? k.release : k.press;
    if (!sound || sound->empty()) return -1;
    return clip_pitch(store, pack.folder, sound->front());
  }
  return -1;
}

TEST_F(PackStoreTest, BothKindsImportFromFoldersAndZipsAndPlayTheirOwnToneForEachKey) {
  write_pack(base_ / "src-single", kSingleConfig, single_files());
  write_pack(base_ / "src-multi", kMultiConfig, multi_files());
  write_zip(base_ / "zipped.zip", zip_entries("Zipped Pack/", kSingleConfig, single_files()));

  const InstalledPack single = import_ok(base_ / "src-single");
  const InstalledPack multi = import_ok(base_ / "src-multi");
  const InstalledPack zipped = import_ok(base_ / "zipped.zip");
  EXPECT_EQ(single.folder, "fixture-single");
  EXPECT_EQ(multi.folder, "fixture-multi");
  EXPECT_EQ(zipped.folder, "fixture-single-2");  // same id: a second folder, the first untouched

  EXPECT_NEAR(played_pitch(*store_, single, "KeyA"), 440, 5);
  EXPECT_NEAR(played_pitch(*store_, single, "Enter"), 880, 5);
  EXPECT_NEAR(played_pitch(*store_, zipped, "Enter"), 880, 5);
  EXPECT_NEAR(played_pitch(*store_, multi, "KeyA"), 660, 5);
  EXPECT_NEAR(played_pitch(*store_, multi, "Space"), 330, 5);

  const auto listed = store_->list();
  ASSERT_EQ(listed.size(), 3u);
  const json page = json::parse(packs_json(listed));
  EXPECT_EQ(page[0]["id"], "pack:fixture-multi");
  EXPECT_EQ(page[0]["name"], "Fixture Multi");
  EXPECT_EQ(page[0]["kind"], "multi");
  EXPECT_EQ(page[0]["keys"]["KeyA"]["press"], json::parse(R"([{"file":"keys/a.wav"}])"));
  EXPECT_EQ(page[0]["keys"]["Escape"], json::parse(R"({"press":[]})"));  // defined as no sound
  EXPECT_EQ(page[1]["keys"]["Enter"]["press"], json::parse(R"([{"file":"sound.wav","start":100,"duration":100}])"));
  // The arrow's own code wins over its navigation-block alternate; unknown codes are counted.
  EXPECT_EQ(page[1]["keys"]["ArrowUp"]["press"], json::parse(R"([{"file":"sound.wav","start":0,"duration":50}])"));
  EXPECT_EQ(page[1]["keys"].size(), 3u);
  EXPECT_EQ(page[1]["ignoredKeys"], 1);

  EXPECT_TRUE(store_->remove("fixture-single-2"));
  EXPECT_FALSE(store_->remove("fixture-single-2"));
  EXPECT_FALSE(store_->remove("../packs"));
  EXPECT_EQ(installed(), (std::vector<std::string>{"fixture-multi", "fixture-single"}));
}

TEST(PackJson, AGreyedCardsNameAndReasonAreSafeToShowWhateverTheCheckSaid) {
  const json card =
      broken_pack_json({"bad\xE2\x80\xAE" "name\x07", "cannot read \x1B[2J\t" + std::string(400, 'r')});
  EXPECT_EQ(card["name"], "badname");
  EXPECT_EQ(card["error"], "cannot read [2J" + std::string(185, 'r') + "\xE2\x80\xA6");
}

TEST_F(PackStoreTest, BadPacksAreRefusedWithTheirReasonAndChangeNothing) {
  write_pack(base_ / "good", kMultiConfig, multi_files());
  import_ok(base_ / "good");
  const auto before = installed();

  std::string many = R"({"name":"x","key_define_type":"multi","defines":{)";
  for (int i = 0; i < 2001; ++i) many += (i ? "," : "") + std::string("\"") + std::to_string(i) + "\":null";
  many += "}}";
  const std::string wav = tones_wav({440}, 100);
  struct Case {
    const char* name;
    std::string config;
    std::map<std::string, std::string> files;
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"not json", "{name: 1", {}, "config.json is not valid JSON"},
      {"no kind", R"({"name":"x","defines":{}})", {}, "\"key_define_type\" must be \"single\" or \"multi\""},
      {"single without sound", R"({"key_define_type":"single","defines":{}})", {}, "needs its \"sound\""},
      {"bad slice", R"({"key_define_type":"single","sound":"s.wav","defines":{"30":[0]}})", {{"s.wav", wav}},
       "key 30: a slice must be [start_ms, duration_ms]"},
      {"parent folder", R"({"key_define_type":"multi","defines":{"30":"../x.wav"}})", {},
       "file name leaves the pack folder: ../x.wav"},
      {"absolute path", R"({"key_define_type":"single","sound":"/etc/passwd","defines":{}})", {},
       "file name leaves the pack folder: /etc/passwd"},
      // Quoted config text is made safe to show: no bell, escape or direction override.
      {"hidden characters in the quoted name",
       R"({"key_define_type":"multi","defines":{"30":"../\u0007\u001b[2J\u202eevil.wav"}})", {},
       "file name leaves the pack folder: ../[2Jevil.wav"},
      {"a long quoted icon", R"({"icon":"/)" + std::string(300, 'i') + R"(","key_define_type":"multi","defines":{}})",
       {}, "file name leaves the pack folder: /" + std::string(59, 'i') + "\xE2\x80\xA6"},
      {"missing file", R"({"key_define_type":"multi","defines":{"30":"gone.wav"}})", {}, "gone.wav is missing"},
      {"undecodable", R"({"key_define_type":"multi","defines":{"30":"a.ogg"}})", {{"a.ogg", "not audio at all"}},
       "cannot decode a.ogg"},
      {"slice after the end", R"({"key_define_type":"single","sound":"s.wav","defines":{"30":[5000,100]}})",
       {{"s.wav", wav}}, "the slice of key KeyA starts after the end of s.wav"},
      {"too many defines", many, {}, "too many defines (2001, at most 2000)"},
      {"no config", "", {}, "no config.json in the pack"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path source = base_ / "bad" / c.name;
    if (c.config.empty()) {
      fs::create_directories(source);
    } else {
      write_pack(source, c.config, c.files);
    }
    const auto r = store_->import(source);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_NE(std::get<std::string>(r).find(c.reason), std::string::npos) << std::get<std::string>(r);
    EXPECT_EQ(installed(), before);
  }

  // Files on disk: a link, and a file over 50 MB (sparse, so the test stays small).
  const char* link_config = R"({"key_define_type":"multi","defines":{"30":"a.wav"}})";
  write_pack(base_ / "bad" / "link", link_config, {});
  fs::create_symlink(base_ / "good" / "space.wav", base_ / "bad" / "link" / "a.wav");
  write_pack(base_ / "bad" / "huge", link_config, {{"a.wav", wav}});
  fs::resize_file(base_ / "bad" / "huge" / "a.wav", kMaxFileBytes + 1);
  // Zips: entries escaping the target, a link, a file over 50 MB.
  write_zip(base_ / "dots.zip", {{"../evil.wav", wav}, {"config.json", kMultiConfig}});
  write_zip(base_ / "abs.zip", {{"/tmp/evil.wav", wav}, {"config.json", kMultiConfig}});
  auto linked = zip_entries("", kMultiConfig, multi_files());
  linked.push_back({"keys/b.wav", "", ZipEntry::Symlink, "/etc/passwd"});
  write_zip(base_ / "link.zip", linked);
  write_zip(base_ / "huge.zip", {ZipEntry{"config.json", kMultiConfig}, ZipEntry{"big.wav", std::string(kMaxFileBytes + 1, 0)}});
  write_file(base_ / "text.zip", "not a zip");
  const std::pair<fs::path, std::string> on_disk[] = {
      {base_ / "bad" / "link", "the pack holds a link: a.wav"},
      {base_ / "bad" / "huge", "a.wav is larger than 50 MB"},
      {base_ / "dots.zip", "entry leaves the pack folder: ../evil.wav"},
      {base_ / "abs.zip", "entry leaves the pack folder: /tmp/evil.wav"},
      {base_ / "link.zip", "the .zip holds a link: keys/b.wav"},
      {base_ / "huge.zip", "big.wav is larger than 50 MB"},
      {base_ / "text.zip", "not a readable .zip file"},
      {base_ / "nothing-here", "choose a pack folder or a .zip file"},
  };
  for (const auto& [source, reason] : on_disk) {
    SCOPED_TRACE(source.string());
    const auto r = store_->import(source);
    ASSERT_TRUE(std::holds_alternative<std::string>(r));
    EXPECT_EQ(std::get<std::string>(r), reason);
    EXPECT_EQ(installed(), before);
  }
  EXPECT_FALSE(fs::exists("/tmp/evil.wav"));
  EXPECT_FALSE(fs::exists(base_ / "evil.wav"));
}

TEST_F(PackStoreTest, FilesAreServedOnlyFromInsideAnInstalledPack) {
  write_pack(base_ / "src", kMultiConfig, multi_files());
  const InstalledPack pack = import_ok(base_ / "src");
  write_file(base_ / "packs" / "secret.txt", "x");
  EXPECT_TRUE(store_->file(pack.folder, "keys/a.wav").has_value());
  EXPECT_TRUE(store_->file(pack.folder, "config.json").has_value());
  EXPECT_FALSE(store_->file(pack.folder, "../secret.txt").has_value());
  EXPECT_FALSE(store_->file("..", "packs/secret.txt").has_value());
  EXPECT_FALSE(store_->file(pack.folder, "/etc/passwd").has_value());
  EXPECT_FALSE(store_->file(pack.folder, "keys").has_value());
  fs::create_symlink("/etc/passwd", base_ / "packs" / pack.folder / "link.wav");
  EXPECT_FALSE(store_->file(pack.folder, "link.wav").has_value());
  // A file removed by hand is noted and the rest still plays; with nothing left to play the
  // pack is listed as broken, with the reason.
  fs::remove(base_ / "packs" / pack.folder / "space.wav");
  ASSERT_EQ(store_->list().size(), 1u);
  EXPECT_EQ(store_->list()[0].config.problems, std::vector<std::string>{"space.wav is missing"});
  fs::remove(base_ / "packs" / pack.folder / "keys" / "a.wav");
  std::vector<BrokenPack> broken;
  EXPECT_TRUE(store_->list(&broken).empty());
  ASSERT_EQ(broken.size(), 2u);
  EXPECT_EQ(broken[0].folder, pack.folder);
  EXPECT_EQ(broken[0].reason, "keys/a.wav is missing");
  // A stray file is shown too, so nothing in the folder goes unexplained.
  EXPECT_EQ(broken[1].folder, "secret.txt");
  EXPECT_EQ(broken[1].reason, "not a pack folder: import a .zip with IMPORT PACK");
}

}  // namespace
}  // namespace sonitap::packs
