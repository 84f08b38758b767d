// What the library holds: every profile's files with their format, sample rate
// and relative level, and the three Om loops.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "instruments.hpp"

namespace soundgen {

enum class Format { Wav, Mp3 };

struct FileSpec {
  std::string name;  // file stem, the file is <name>.wav whatever its format
  Format format;
  int rate;
  double level_db;  // loudness relative to the profile's letter keys
  std::function<Stereo(int rate)> render;
  // Sampled sounds only: the bank's unshaped note and how much of the file it alone makes.
  std::function<Stereo(int rate)> reference;
  double compare_seconds, compare_damp, compare_from_hz;
};

struct ProfileSpec {
  std::string id;
  std::vector<FileSpec> files;
};

struct OmSpec {
  std::string file;
  OmVoice voice;
};

// The eleven key categories, in the order the renderer's tables use.
const std::vector<std::string>& key_categories();

std::vector<ProfileSpec> profile_inventory();
const std::vector<OmSpec>& om_inventory();

// MPEG frames (after the Info frame) of the MP3 samples and of the Om loops.
constexpr std::size_t kSampleMp3Frames = 20;
constexpr std::size_t kOmMp3Frames = 1150;

}  // namespace soundgen
