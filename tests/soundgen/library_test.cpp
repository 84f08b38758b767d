// The committed sound library: every file present, in its exact byte layout,
// sounding at once without clicks, equally loud across profiles, the Om loops
// seamless. That the generator reproduces it is checked where the generator
// is built (generator_test.cpp).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "audio_check.hpp"

namespace fs = std::filesystem;
using namespace soundcheck;

namespace {

const fs::path kUi = SONITAP_UI_DIR;

const std::vector<std::string> kProfiles = {"sci-fi",    "nadayoga", "templebell", "tabla",  "veena", "bansuri",
                                            "shehnai",   "harmonium", "sitardreams", "nature", "bird"};
const std::vector<std::string> kCategories = {"alpha", "numeric",  "numpad",   "enter", "backspace",  "space",
                                              "modifier", "function", "escape", "arrow", "punctuation"};
const std::set<std::string> kMpegFiles = {
    "sounds/veena/numpad.wav",       "sounds/veena/enter.wav",         "sounds/veena/space.wav",
    "sounds/veena/backspace.wav",    "sounds/veena/mouse-click.wav",   "sounds/veena/mouse-scroll.wav",
    "sounds/harmonium/mouse-click.wav", "sounds/shehnai/function.wav", "sounds/shehnai/numpad.wav",
    "sounds/templebell/mouse-scroll-up.wav",
};
const std::vector<std::string> kOmLoops = {"public/om_heart.wav", "public/om_earth.wav", "public/om_crown.wav"};

struct Expected {
  std::string path;  // relative to ui/
  std::string profile;
  bool category;     // one of the eleven key sounds
  bool mpeg;
  int rate;
};

std::vector<Expected> expected_samples() {
  std::vector<Expected> out;
  for (const std::string& p : kProfiles) {
    std::vector<std::string> names = kCategories;
    names.insert(names.end(), {"mouse-click", "mouse-scroll"});
    if (p == "templebell") names.insert(names.end(), {"mouse-left", "mouse-scroll-up"});
    for (const std::string& n : names) {
      const std::string path = "sounds/" + p + "/" + n + ".wav";
      const bool category = std::find(kCategories.begin(), kCategories.end(), n) != kCategories.end();
      out.push_back({path, p, category, kMpegFiles.count(path) > 0, path == "sounds/nadayoga/backspace.wav" ? 48000 : 44100});
    }
  }
  return out;
}

// Decoded once for all tests: decoding 148 files is the slow part.
const std::map<std::string, Pcm>& decoded() {
  static const std::map<std::string, Pcm> pcm = [] {
    std::map<std::string, Pcm> m;
    for (const Expected& e : expected_samples()) m[e.path] = decode(read_bytes((kUi / e.path).string()));
    for (const std::string& om : kOmLoops) m[om] = decode(read_bytes((kUi / om).string()));
    return m;
  }();
  return pcm;
}

}  // namespace

TEST(SoundLibrary, HoldsExactlyTheListedFiles) {
  std::set<std::string> want = {"sounds/README.md"};
  for (const Expected& e : expected_samples()) want.insert(e.path);
  std::set<std::string> have;
  for (const auto& entry : fs::recursive_directory_iterator(kUi / "sounds"))
    if (entry.is_regular_file()) have.insert(fs::relative(entry.path(), kUi).generic_string());
  EXPECT_EQ(have, want);
  EXPECT_EQ(want.size(), 146u);
  for (const std::string& om : kOmLoops) EXPECT_TRUE(fs::is_regular_file(kUi / om)) << om;
}

TEST(SoundLibrary, FilesHaveTheirExactLayout) {
  for (const Expected& e : expected_samples()) {
    const Bytes bytes = read_bytes((kUi / e.path).string());
    EXPECT_EQ(e.mpeg ? check_mp3_layout(bytes, 20) : check_wav_layout(bytes, e.rate), "") << e.path;
  }
  for (const std::string& om : kOmLoops) EXPECT_EQ(check_mp3_layout(read_bytes((kUi / om).string()), 1150), "") << om;
}

TEST(SoundLibrary, LayoutCheckRejectsBrokenFiles) {
  const Bytes wav = read_bytes((kUi / "sounds/tabla/alpha.wav").string());
  const Bytes mp3 = read_bytes((kUi / "sounds/veena/enter.wav").string());
  const std::size_t first_frame = 10 + (mp3[8] << 7) + mp3[9];
  struct Case {
    const char* what;
    bool mpeg;
    std::size_t at;
    std::uint8_t value;
  };
  const Case cases[] = {
      {"mono", false, 22, 1},
      {"8 bits", false, 34, 8},
      {"extra chunk size", false, 16, 18},
      {"ID3v2.3", true, 3, 3},
      {"not TSSE", true, 13, 'X'},
      {"mono MPEG", true, first_frame + 3, static_cast<std::uint8_t>(mp3[first_frame + 3] | 0xC0)},
      {"160 kbit/s", true, first_frame + 2, static_cast<std::uint8_t>((mp3[first_frame + 2] & 0x0F) | 0xA0)},
      {"no Info tag", true, first_frame + 36, 'X'},
  };
  for (const Case& c : cases) {
    Bytes broken = c.mpeg ? mp3 : wav;
    broken[c.at] = c.value;
    EXPECT_NE(c.mpeg ? check_mp3_layout(broken, 20) : check_wav_layout(broken, 44100), "") << c.what;
  }
  Bytes cut = mp3;
  cut.resize(cut.size() - 100);
  EXPECT_NE(check_mp3_layout(cut, 20), "");
  EXPECT_NE(check_wav_layout(wav, 48000), "");
}

TEST(SoundLibrary, SamplesSoundAtOnceAndEndCleanly) {
  for (const Expected& e : expected_samples()) {
    const Pcm& pcm = decoded().at(e.path);
    EXPECT_EQ(pcm.rate, e.rate) << e.path;
    EXPECT_LE(onset_seconds(pcm, -30.0), 0.001) << e.path << ": leading silence";
    EXPECT_LE(peak_db(pcm), -1.0) << e.path;
    EXPECT_LE(dc_db(pcm), -60.0) << e.path;
    EXPECT_LE(head_db(pcm, 0.0), -36.0) << e.path << ": starts with a click";
    EXPECT_LE(tail_db(pcm, 0.001), -40.0) << e.path << ": ends with a click";
    EXPECT_GE(pcm.seconds(), 0.025) << e.path;
    EXPECT_LE(pcm.seconds(), 0.6) << e.path;
  }
}

TEST(SoundLibrary, LengthsSpanFromAClickToARustle) {
  EXPECT_NEAR(decoded().at("sounds/sci-fi/arrow.wav").seconds(), 0.03, 0.005);
  EXPECT_NEAR(decoded().at("sounds/nature/mouse-scroll.wav").seconds(), 0.58, 0.02);
  int typical = 0, total = 0;
  for (const Expected& e : expected_samples()) {
    const double s = decoded().at(e.path).seconds();
    typical += s >= 0.1 && s <= 0.3;
    ++total;
  }
  EXPECT_GT(typical * 2, total) << "most samples should last 0.1 to 0.3 s";
}

TEST(SoundLibrary, ProfilesAreEquallyLoud) {
  std::map<std::string, std::vector<const Pcm*>> sets;
  for (const Expected& e : expected_samples())
    if (e.category) sets[e.profile].push_back(&decoded().at(e.path));
  double lo = 1e9, hi = -1e9;
  for (const auto& [profile, set] : sets) {
    const double rms = rms_db(set);
    lo = std::min(lo, rms);
    hi = std::max(hi, rms);
  }
  EXPECT_EQ(sets.size(), kProfiles.size());
  EXPECT_LE(hi - lo, 3.0) << "profile loudness spans " << lo << " to " << hi << " dBFS";
}

TEST(SoundLibrary, OmLoopsJoinSeamlessly) {
  for (const std::string& om : kOmLoops) {
    const Pcm& pcm = decoded().at(om);
    EXPECT_NEAR(pcm.seconds(), 30.0, 0.1) << om;
    EXPECT_LE(peak_db(pcm), -1.0) << om;
    EXPECT_LE(dc_db(pcm), -60.0) << om;
    // The step from the last sample back to the first must look like any
    // other step around the loop point, not like a jump.
    const std::size_t n = pcm.frames(), near = pcm.rate / 20;
    for (const auto* ch : {&pcm.left, &pcm.right}) {
      double usual = 0;
      for (std::size_t i = 1; i < near; ++i)
        usual = std::max({usual, double(std::abs((*ch)[i] - (*ch)[i - 1])), double(std::abs((*ch)[n - i] - (*ch)[n - i - 1]))});
      EXPECT_LE(std::abs((*ch)[0] - (*ch)[n - 1]), usual * 1.5 + 1e-4) << om;
    }
  }
}
