// The generator against the committed library: it reproduces every file byte
// for byte, and every sound made from a sampled instrument still sounds like
// the bank's own note (the shaping gives it a key stroke's pitch, length and
// colour, but keeps the instrument's spectrum and the course of its decay).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_check.hpp"
#include "inventory.hpp"
#include "library.hpp"
#include "likeness.hpp"

namespace fs = std::filesystem;
using namespace soundcheck;

namespace {

const fs::path kUi = SONITAP_UI_DIR;

// How far the shaping may move a sound from its bank note. The spectrum's
// tolerance leaves room for a profile's tone filters (a gourd's few dB of
// body, a softened top). The decay must be the instrument's own plus the
// damping a key stroke declares, no more and no less: nothing cut off early,
// nothing made to ring longer.
constexpr double kSpectrumToleranceDb = 4.0;
constexpr double kDecayToleranceDb = 4.0;

std::vector<float> mid(const std::vector<double>& l, const std::vector<double>& r) {
  std::vector<float> m(l.size());
  for (std::size_t i = 0; i < l.size(); ++i) m[i] = static_cast<float>(0.5 * (l[i] + r[i]));
  return m;
}
std::vector<float> mid(const Pcm& pcm) {
  std::vector<float> m(pcm.frames());
  for (std::size_t i = 0; i < m.size(); ++i) m[i] = 0.5f * (pcm.left[i] + pcm.right[i]);
  return m;
}

}  // namespace

TEST(SoundLibrary, GeneratorReproducesTheCommittedFiles) {
  const std::vector<soundgen::LibraryFile> generated = soundgen::build_library();
  EXPECT_EQ(generated.size(), 148u);
  std::vector<std::string> differing;
  for (const soundgen::LibraryFile& file : generated) {
    const fs::path committed = kUi / file.path;
    if (!fs::exists(committed) || read_bytes(committed.string()) != file.bytes) differing.push_back(file.path);
  }
  EXPECT_TRUE(differing.empty()) << differing.size() << " committed files differ from the generator's output, first "
                                 << (differing.empty() ? "" : differing.front())
                                 << ". Regenerate with `make sounds` and commit the result.";
}

TEST(SoundLibrary, SampledSoundsKeepTheirInstrument) {
  int sampled = 0;
  std::printf("%-38s %9s %10s %10s %9s %7s\n", "file", "spectrum", "decay", "bank", "damping", "at");
  for (const soundgen::ProfileSpec& profile : soundgen::profile_inventory())
    for (const soundgen::FileSpec& spec : profile.files) {
      if (!spec.reference) continue;
      ++sampled;
      const std::string path = "sounds/" + profile.id + "/" + spec.name + ".wav";
      const Pcm file = decode(read_bytes((kUi / path).string()));
      const soundgen::Stereo raw = spec.reference(spec.rate);
      const Likeness l = compare_to_reference(mid(file), mid(raw.left, raw.right), onset_frame(raw.left, raw.right, spec.rate),
                                              spec.rate, {spec.compare_seconds, spec.compare_damp, spec.compare_from_hz});
      std::printf("%-38s %6.1f dB %7.1f dB %7.1f dB %6.1f dB %5.3f s\n", path.c_str(), l.spectrum_db, l.file_decay_db,
                  l.reference_decay_db, l.damping_db, l.decay_at);
      EXPECT_LE(l.spectrum_db, kSpectrumToleranceDb) << path << ": spectrum moved from the bank's note";
      const double extra = l.file_decay_db - l.reference_decay_db - l.damping_db;
      EXPECT_LE(extra, kDecayToleranceDb) << path << ": dies sooner than the instrument and its damping";
      EXPECT_GE(extra, -kDecayToleranceDb) << path << ": rings longer than the instrument and its damping";
    }
  EXPECT_GE(sampled, 100) << "most of the library is made from the bank's instruments";
}
