// Hostile packs, each made here from a small generator: every one gets its own refusal,
// naming the file and the limit, before the work the limit bounds, and leaves nothing on
// disk; the packs installed before stay listed.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "packs/pack_fixtures.hpp"
#include "packs/pack_store.hpp"

namespace sonitap::packs {
namespace {

using namespace testing;

constexpr char kFffd[] = "\xEF\xBF\xBD";

class PackBudgets : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/sonitap-budgets-XXXXXX";
    base_ = mkdtemp(pattern);
    store_ = std::make_unique<PackStore>(base_ / "packs");
    write_pack(base_ / "good", kMultiConfig, multi_files());
    ASSERT_TRUE(std::holds_alternative<InstalledPack>(store_->import(base_ / "good")));
  }
  void TearDown() override { fs::remove_all(base_); }

  // Everything under the packs folder, staging folders and their files included.
  std::vector<std::string> on_disk() const {
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(store_->root()))
      names.push_back(e.path().lexically_relative(store_->root()).string());
    std::sort(names.begin(), names.end());
    return names;
  }

  fs::path base_;
  std::unique_ptr<PackStore> store_;
};

// A "multi" config giving KeyA each of `files` in turn (keys 30, 31, ...).
std::string multi_config(const std::vector<std::string>& files) {
  nlohmann::json defines = nlohmann::json::object();
  for (std::size_t i = 0; i < files.size(); ++i) defines[std::to_string(16 + i)] = files[i];
  return nlohmann::json{{"name", "Hostile"}, {"key_define_type", "multi"}, {"defines", defines}}
      .dump();
}

long peak_resident_kb() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

TEST_F(PackBudgets, HostilePacksAreRefusedBeforeTheWorkAndLeaveNothingBehind) {
  const std::string wav = tones_wav({440}, 50);
  const std::string bad_name = "caf\xE9.wav";  // Latin-1, not UTF-8
  const std::string shown_bad = std::string("caf") + kFffd + ".wav";
  // Folder sources: a link and a FIFO with a name that is not UTF-8.
  write_pack(base_ / "link-folder", multi_config({"a.wav"}), {{"a.wav", wav}});
  fs::create_symlink("/etc/passwd", base_ / "link-folder" / bad_name);
  write_pack(base_ / "fifo-folder", multi_config({"a.wav"}), {{"a.wav", wav}});
  ASSERT_EQ(::mkfifo((base_ / "fifo-folder" / "pipe.wav").c_str(), 0644), 0);
  // Audio whose header alone refuses it: an hour at 1 kHz (11 KB), two minutes at 8 kHz,
  // and eleven files of 59 s, within the per-file limit but over the pack's.
  write_silent_flac(base_ / "hour-1k.flac", 1000, 3600);
  write_silent_flac(base_ / "long-8k.flac", 8000, 120);
  write_silent_flac(base_ / "59s.flac", 8000, 59);
  std::vector<std::string> eleven;
  std::map<std::string, std::string> eleven_files;
  for (int i = 0; i < 11; ++i) {
    eleven.push_back("part" + std::to_string(i) + ".flac");
    eleven_files[eleven.back()] = read_file(base_ / "59s.flac");
  }
  write_pack(base_ / "long-pack", multi_config(eleven), eleven_files);

  std::vector<ZipEntry> many{{"config.json", multi_config({"a.wav"})}, {"a.wav", wav}};
  for (int i = 0; i < 5000; ++i) many.push_back({"x/" + std::to_string(i), ""});
  const std::vector<std::string> five = {"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"};
  std::vector<ZipEntry> bomb{{"config.json", multi_config(five)}};
  for (const std::string& name : five) bomb.push_back({name, wav, ZipEntry::File, "", 45u << 20});

  struct Case {
    std::string name;
    std::vector<ZipEntry> zip;  // empty: `source` is a folder already made
    std::string reason;
  };
  const std::vector<Case> cases = {
      {"duplicate",
       {{"config.json", multi_config({"a.wav"})}, {bad_name, wav}, {bad_name, wav}},
       "the .zip holds " + shown_bad + " twice"},
      {"escape",
       {{"config.json", multi_config({"a.wav"})}, {"../" + bad_name, wav}},
       "entry leaves the pack folder: ../" + shown_bad},
      {"zip link",
       {{"config.json", multi_config({"a.wav"})}, {bad_name, "", ZipEntry::Symlink, "/etc/passwd"}},
       "the .zip holds a link: " + shown_bad},
      {"fifo entry",
       {{"config.json", multi_config({"a.wav"})}, {"a.wav", "", ZipEntry::Fifo}},
       "the .zip holds a special file: a.wav"},
      {"too many entries", many, "the .zip holds more than 5000 files and folders"},
      {"nesting",
       {{"config.json", multi_config({"a.wav"})}, {"1/2/3/4/5/6/7/8/9/a.wav", wav}},
       "1/2/3/4/5/6/7/8/9/a.wav lies deeper than 8 folders"},
      {"bomb", bomb, "the pack's files come to 225 MB, more than 200 MB"},
      {"hour at 1 kHz",
       {{"config.json", multi_config({"long.flac"})},
        {"long.flac", read_file(base_ / "hour-1k.flac")}},
       "cannot decode long.flac: sample rate 1000 Hz outside 8-192 kHz"},
      {"two minutes at 8 kHz",
       {{"config.json", multi_config({"long.flac"})},
        {"long.flac", read_file(base_ / "long-8k.flac")}},
       "cannot decode long.flac: lasts 120 s, more than 60 s"},
      {"link-folder", {}, "the pack holds a link: " + shown_bad},
      {"fifo-folder", {}, "the pack holds a special file: pipe.wav"},
      {"long-pack", {}, "the pack's audio lasts more than 600 s in all (at part10.flac)"},
  };
  const auto before = on_disk();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::path source = base_ / c.name;
    if (!c.zip.empty()) {
      source += ".zip";
      write_zip(source, c.zip);
    }
    const long peak_before = peak_resident_kb();
    const auto result = store_->import(source);
    ASSERT_TRUE(std::holds_alternative<std::string>(result));
    EXPECT_EQ(std::get<std::string>(result), c.reason);
    EXPECT_EQ(on_disk(), before);
    // Nothing is inflated or decoded for the refusal: no peak of the pack's size.
    EXPECT_LT(peak_resident_kb() - peak_before, 64 * 1024) << "kB more at the peak";
    EXPECT_NO_THROW(nlohmann::json(std::get<std::string>(result)).dump());
  }
  ASSERT_EQ(store_->list().size(), 1u);
  EXPECT_EQ(store_->list()[0].folder, "fixture-multi");
}

TEST_F(PackBudgets, PacksCopiedInByHandMeetTheSameBudgetsAsAnImportBeforeAnythingIsDecoded) {
  // The reported case (hundreds of minute-long files of compressed silence) at the budget's
  // scale: eleven files of 59 s, each within the per-file limit.
  write_silent_flac(base_ / "59s.flac", 8000, 59);
  write_silent_flac(base_ / "hour-1k.flac", 1000, 3600);
  write_silent_flac(base_ / "long-8k.flac", 8000, 120);
  const std::string wav = tones_wav({440}, 50);
  const auto copies = [&](const std::string& flac, int count) {
    std::map<std::string, std::string> files;
    for (int i = 0; i < count; ++i) files["part" + std::to_string(i) + ".flac"] = read_file(base_ / flac);
    return files;
  };
  const auto names = [](const std::map<std::string, std::string>& files) {
    std::vector<std::string> out;
    for (const auto& [name, body] : files) out.push_back(name);
    return out;
  };
  struct Case {
    std::string name;
    std::string config;
    std::map<std::string, std::string> files;
    std::uintmax_t sparse_bytes;  // each file grown to this size, sparse; 0: as written
    std::string reason;
  };
  const auto eleven = copies("59s.flac", 11);
  const std::vector<Case> cases = {
      {"eleven-minutes", multi_config(names(eleven)), eleven, 0,
       "the pack's audio lasts more than 600 s in all (at part9.flac)"},
      {"hour-at-1k", multi_config({"part0.flac"}), copies("hour-1k.flac", 1), 0,
       "cannot decode part0.flac: sample rate 1000 Hz outside 8-192 kHz"},
      {"two-minutes", multi_config({"part0.flac"}), copies("long-8k.flac", 1), 0,
       "cannot decode part0.flac: lasts 120 s, more than 60 s"},
      {"heavy", multi_config({"1.wav", "2.wav", "3.wav", "4.wav", "5.wav"}),
       {{"1.wav", wav}, {"2.wav", wav}, {"3.wav", wav}, {"4.wav", wav}, {"5.wav", wav}}, 45u << 20,
       "the pack's files come to 225 MB, more than 200 MB"},
      {"slice-past-end", R"({"key_define_type":"single","sound":"s.wav","defines":{"30":[5000,100]}})",
       {{"s.wav", wav}}, 0, "the slice of key KeyA starts after the end of s.wav"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const fs::path& folder : {base_ / "src" / c.name, store_->root() / c.name}) {
      write_pack(folder, c.config, c.files);
      if (c.sparse_bytes > 0)
        for (const auto& [name, body] : c.files) fs::resize_file(folder / name, c.sparse_bytes);
    }
    const long peak_before = peak_resident_kb();
    const auto imported = store_->import(base_ / "src" / c.name);
    ASSERT_TRUE(std::holds_alternative<std::string>(imported));
    EXPECT_EQ(std::get<std::string>(imported), c.reason);
    const auto listed = check_listed(store_->root() / c.name);
    ASSERT_TRUE(std::holds_alternative<std::string>(listed));
    EXPECT_EQ(std::get<std::string>(listed), c.reason);
    EXPECT_LT(peak_resident_kb() - peak_before, 64 * 1024) << "kB more at the peak";
  }
  std::vector<BrokenPack> broken;
  EXPECT_EQ(store_->list(&broken).size(), 1u);
  EXPECT_EQ(broken.size(), cases.size());
}

TEST_F(PackBudgets, OnlyTheFilesThePackPlaysAndItsIconAreInstalled) {
  auto entries = zip_entries("Pack/", kMultiConfig, multi_files());
  entries.push_back({"Pack/icon.png", "png"});
  entries.push_back({"Pack/unused.wav", tones_wav({220}, 50)});
  entries.push_back({"Pack/notes/readme.txt", "hello"});
  write_zip(base_ / "extra.zip", entries);
  const auto result = store_->import(base_ / "extra.zip");
  ASSERT_TRUE(std::holds_alternative<InstalledPack>(result));
  std::vector<std::string> files;
  const fs::path folder = store_->root() / std::get<InstalledPack>(result).folder;
  for (const auto& e : fs::recursive_directory_iterator(folder))
    if (e.is_regular_file()) files.push_back(e.path().lexically_relative(folder).string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files,
            (std::vector<std::string>{"config.json", "icon.png", "keys/a.wav", "space.wav"}));

  // A dropped icon too large to show is noted, and not left on disk.
  nlohmann::json config = nlohmann::json::parse(kMultiConfig);
  config["icon"] = "big.png";
  write_zip(base_ / "big-icon.zip", {{"config.json", config.dump()},
                                     {"keys/a.wav", multi_files()["keys/a.wav"]},
                                     {"big.png", "\x89PNG", ZipEntry::File, "", 40u << 20}});
  const auto big = store_->import(base_ / "big-icon.zip");
  ASSERT_TRUE(std::holds_alternative<InstalledPack>(big));
  EXPECT_EQ(std::get<InstalledPack>(big).config.problems,
            (std::vector<std::string>{"space.wav is missing",
                                      "big.png is not a picture of at most 1 MB (.png, .jpg, .svg, .webp, .gif)"}));
  EXPECT_FALSE(fs::exists(store_->root() / std::get<InstalledPack>(big).folder / "big.png"));
}

TEST_F(PackBudgets, AnImportReportsItsProgressAndStopsWhenCancelled) {
  std::vector<int> seen;
  const auto done = store_->import(base_ / "good", [&](int percent) {
    seen.push_back(percent);
    return true;
  });
  ASSERT_TRUE(std::holds_alternative<InstalledPack>(done));
  ASSERT_FALSE(seen.empty());
  EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
  EXPECT_EQ(seen.back(), 100);

  const auto before = on_disk();
  const auto stopped = store_->import(base_ / "good", [](int percent) { return percent < 50; });
  ASSERT_TRUE(std::holds_alternative<std::string>(stopped));
  EXPECT_EQ(std::get<std::string>(stopped), kStopped);
  EXPECT_EQ(on_disk(), before);
}

TEST_F(PackBudgets, WhatAnInterruptedImportLeftIsRemovedBeforeTheNext) {
  write_file(store_->root() / ".import-123" / "pack" / "big.wav", "left over");
  write_file(store_->root() / ".hidden" / "kept", "not ours");
  store_->remove_staging();
  EXPECT_FALSE(fs::exists(store_->root() / ".import-123"));
  EXPECT_TRUE(fs::exists(store_->root() / ".hidden" / "kept"));

  write_file(store_->root() / ".import-456" / "x", "left over");
  write_pack(base_ / "again", kSingleConfig, single_files());
  ASSERT_TRUE(std::holds_alternative<InstalledPack>(store_->import(base_ / "again")));
  EXPECT_FALSE(fs::exists(store_->root() / ".import-456"));
}

}  // namespace
}  // namespace sonitap::packs
