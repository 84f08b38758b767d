#include "library.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "inventory.hpp"
#include "mastering.hpp"
#include "mp3_writer.hpp"
#include "wav_writer.hpp"

namespace soundgen {

namespace {

// Every profile's set of key sounds is brought to about the same loudness, so
// switching profiles never makes the keyboard jump in level: the K-weighted
// level decides, within a narrow band around one plain RMS.
constexpr double kProfileLoudnessDb = -20.6;
constexpr double kProfileRmsDb = -21.0;
constexpr double kProfileRmsSpread = 1.25;
constexpr double kOmRmsDb = -20.0;
// Headroom below full scale; MPEG decoding can overshoot the input a little.
constexpr double kWavPeakDb = -1.5;
constexpr double kMp3PeakDb = -2.5;
// LAME's search effort: thorough for the short samples, lighter for the long
// loops, whose soft drone gains nothing audible from more.
constexpr int kSampleMp3Quality = 2;
constexpr int kOmMp3Quality = 5;

struct Rendered {
  const FileSpec* spec;
  Stereo sound;
};

bool wanted(const std::vector<std::string>& only, const std::string& name) {
  return only.empty() || std::find(only.begin(), only.end(), name) != only.end();
}

bool is_category(const std::string& name) {
  const auto& c = key_categories();
  return std::find(c.begin(), c.end(), name) != c.end();
}

void limit_peak(Stereo& sound, double peak_db, const std::string& what) {
  const double p = peak(sound), limit = db_to_gain(peak_db);
  if (p > limit) {
    std::fprintf(stderr, "soundgen: %s peaks at %.1f dBFS, lowered by %.1f dB\n", what.c_str(), gain_to_db(p),
                 gain_to_db(p / limit));
    apply_gain(sound, limit / p);
  }
}

std::vector<LibraryFile> build_profile(const ProfileSpec& profile) {
  std::vector<Rendered> files;
  for (const FileSpec& spec : profile.files) {
    Stereo sound = spec.render(spec.rate);
    if (spec.format == Format::Mp3) fit_length(sound, mp3_input_frames(kSampleMp3Frames));
    apply_fades(sound, spec.rate);
    remove_dc(sound);
    const double loudness = short_term_loudness(sound, spec.rate);
    apply_gain(sound, db_to_gain(spec.level_db - 20.0) / std::sqrt(loudness));
    files.push_back({&spec, std::move(sound)});
  }

  // The profile's level: the ear's weighting (K-weighted power) decides, but
  // the plain RMS of the key sounds stays close to one target for every
  // profile.
  double energy = 0, weighted = 0, count = 0;
  for (const Rendered& r : files) {
    if (!is_category(r.spec->name)) continue;
    energy += mean_square(r.sound) * r.sound.frames();
    for (double p : k_weighted_power(r.sound, r.spec->rate)) weighted += p;
    count += r.sound.frames();
  }
  const double rms_db = 10.0 * std::log10(energy / count), weighted_db = 10.0 * std::log10(weighted / count);
  const double gain_db = std::clamp(kProfileLoudnessDb - weighted_db, kProfileRmsDb - kProfileRmsSpread - rms_db,
                                    kProfileRmsDb + kProfileRmsSpread - rms_db);
  const double gain = db_to_gain(gain_db);

  std::vector<LibraryFile> out;
  for (Rendered& r : files) {
    apply_gain(r.sound, gain);
    const std::string path = "sounds/" + profile.id + "/" + r.spec->name + ".wav";
    const bool mp3 = r.spec->format == Format::Mp3;
    limit_peak(r.sound, mp3 ? kMp3PeakDb : kWavPeakDb, path);
    out.push_back({path, mp3 ? encode_mp3(r.sound, kSampleMp3Quality) : encode_wav(r.sound, r.spec->rate)});
  }
  return out;
}

LibraryFile build_om(const OmSpec& om) {
  Stereo sound = render_om(om.voice, mp3_input_frames(kOmMp3Frames), kMp3Rate);
  apply_gain(sound, db_to_gain(kOmRmsDb) / std::sqrt(mean_square(sound)));
  limit_peak(sound, kMp3PeakDb, om.file);
  return {"public/" + om.file, encode_mp3(sound, kOmMp3Quality)};
}

}  // namespace

std::vector<LibraryFile> build_library(const std::vector<std::string>& only) {
  std::vector<LibraryFile> out;
  for (const ProfileSpec& profile : profile_inventory()) {
    if (!wanted(only, profile.id)) continue;
    std::vector<LibraryFile> files = build_profile(profile);
    std::move(files.begin(), files.end(), std::back_inserter(out));
  }
  if (wanted(only, "om"))
    for (const OmSpec& om : om_inventory()) out.push_back(build_om(om));
  return out;
}

void write_library(const std::filesystem::path& ui_dir, const std::vector<LibraryFile>& files) {
  for (const LibraryFile& file : files) {
    const std::filesystem::path path = ui_dir / file.path;
    std::filesystem::create_directories(path.parent_path());
    write_file(path.string(), file.bytes);
  }
}

}  // namespace soundgen
