// A made pack read back as the program reads any pack: every key's press and release at the
// place of its sound in the file, its further takes as variants, the mouse buttons' releases.

#include <gtest/gtest.h>
#include <sndfile.h>

#include <filesystem>
#include <random>

#include "packs/pack_store.hpp"
#include "recording/recorded_pack.hpp"

namespace sonitap::recording {
namespace {

namespace fs = std::filesystem;
constexpr double kRate = 48000;

// A sound of `frames` samples, all `level`: where it lands in the file tells it apart.
CutSound sound(float level, std::size_t frames = 480) { return {std::vector<float>(frames, level), 48}; }

std::vector<float> read_audio(const fs::path& path) {
  SF_INFO info{};
  SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
  EXPECT_NE(f, nullptr);
  std::vector<float> out(static_cast<std::size_t>(info.frames));
  sf_readf_float(f, out.data(), info.frames);
  sf_close(f);
  return out;
}

// The level of the file in the middle of a clip.
float level_at(const std::vector<float>& audio, const packs::Clip& clip) {
  return audio[static_cast<std::size_t>((clip.start_ms + clip.duration_ms / 2) * kRate / 1000)];
}

TEST(RecordedPack, ReadsBackAsAKeyNamePackWithVariantsAndReleases) {
  const fs::path root = fs::temp_directory_path() / ("sonitap-recorded-" + std::to_string(std::random_device{}()));
  fs::create_directories(root / "made");
  const std::vector<KeySounds> keys{
      {"KeyA", {sound(0.1f), sound(0.2f)}, {sound(0.3f)}},
      {"Space", {sound(0.4f)}, {}},
      {"MouseLeft", {sound(0.5f)}, {sound(0.6f), sound(0.7f)}},
      {"Enter", {}, {sound(0.8f)}},  // a release alone: left to the stand-ins
  };
  const MadePack made = make_pack(keys, kRate, "My \"keyboard\"", "me");
  ASSERT_EQ(write_pack(made, root / "made"), std::nullopt);

  const packs::PackStore store(root / "packs");
  const auto installed = store.import(root / "made");
  ASSERT_TRUE(std::holds_alternative<packs::InstalledPack>(installed)) << std::get<std::string>(installed);
  const packs::PackConfig& pack = std::get<packs::InstalledPack>(installed).config;
  EXPECT_EQ(pack.name, "My \"keyboard\"");
  EXPECT_EQ(pack.author, "me");
  const auto audio = read_audio(root / "made" / kRecordedAudioFile);
  const auto levels = [&](const packs::Sound& s) {
    std::vector<float> out;
    for (const packs::Clip& clip : s) out.push_back(std::round(level_at(audio, clip) * 10) / 10);
    return out;
  };
  ASSERT_EQ(pack.keys.size(), 2u);
  EXPECT_EQ(pack.keys[0].web_code, "KeyA");
  EXPECT_EQ(levels(*pack.keys[0].press), (std::vector<float>{0.1f, 0.2f}));
  EXPECT_EQ(levels(*pack.keys[0].release), (std::vector<float>{0.3f}));
  EXPECT_EQ(pack.keys[1].web_code, "Space");
  EXPECT_EQ(levels(*pack.keys[1].press), (std::vector<float>{0.4f}));
  EXPECT_FALSE(pack.keys[1].release);
  EXPECT_EQ(levels(pack.mouse.at("left")), (std::vector<float>{0.5f}));
  EXPECT_EQ(levels(pack.mouse_release.at("left")), (std::vector<float>{0.6f, 0.7f}));
  // Each clip is exactly its sound: 480 frames, 10 ms.
  EXPECT_DOUBLE_EQ(pack.keys[0].press->front().duration_ms, 10);
  fs::remove_all(root);
}

TEST(RecordedPack, RefusesAFolderItCannotWrite) {
  const MadePack made = make_pack({{"KeyA", {sound(0.1f)}, {}}}, kRate, "x", "");
  EXPECT_NE(write_pack(made, "/nonexistent/folder"), std::nullopt);
}

}  // namespace
}  // namespace sonitap::recording
