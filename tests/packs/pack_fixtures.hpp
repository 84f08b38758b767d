#pragma once

// Sound pack fixtures made on the spot: tone files, pack folders and .zip files.

#include <archive.h>
#include <archive_entry.h>
#include <sndfile.h>

#include <algorithm>
#include <filesystem>
#include <algorithm>
#include <fstream>
#include <iterator>
#include <variant>
#include <map>
#include <string>
#include <vector>

#include "audio/decode/decode.hpp"
#include "audio/test_util.hpp"
#include "packs/pack_store.hpp"

namespace sonitap::packs::testing {

namespace fs = std::filesystem;

// A 16-bit mono WAV of tones back to back, `ms` milliseconds each, so a slice can be told
// apart by its pitch.
inline std::string tones_wav(const std::vector<double>& frequencies, int ms) {
  std::vector<float> samples;
  for (double f : frequencies) {
    const auto tone = audio::testing::sine(f, 44100, std::size_t(44100 * ms / 1000));
    samples.insert(samples.end(), tone.begin(), tone.end());
  }
  const auto bytes = audio::testing::make_wav({samples}, 44100, 16);
  return std::string(bytes.begin(), bytes.end());
}

// A FLAC file of `seconds` of silence at `rate`, written a block at a time: long files
// stay small on disk and in memory.
inline void write_silent_flac(const fs::path& path, int rate, double seconds) {
  SF_INFO info{};
  info.samplerate = rate;
  info.channels = 1;
  info.format = SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
  SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
  const std::vector<short> block(8192, 0);
  for (auto left = sf_count_t(seconds * rate); left > 0; left -= sf_count_t(block.size()))
    sf_writef_short(f, block.data(), std::min<sf_count_t>(left, sf_count_t(block.size())));
  sf_close(f);
}

inline std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_file(const fs::path& path, const std::string& body) {
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << body;
}

// A pack folder: config.json plus the given files.
inline void write_pack(const fs::path& folder, const std::string& config,
                       const std::map<std::string, std::string>& files) {
  write_file(folder / "config.json", config);
  for (const auto& [name, body] : files) write_file(folder / name, body);
}

// The two fixture packs: "single" slices 0–100 ms (440 Hz, KeyA), 100–200 ms (880 Hz,
// Enter) of one file; "multi" gives KeyA and Space files of their own and no Escape.
inline const char* kSingleConfig = R"({
  "id": "Fixture Single", "name": "Fixture Single", "key_define_type": "single",
  "sound": "sound.wav", "tags": ["test"], "author": "tests",
  "defines": {"30": [0, 100], "28": [100, 100], "57416": [0, 50], "61000": [100, 50], "9999": [0, 10]}
})";
inline std::map<std::string, std::string> single_files() { return {{"sound.wav", tones_wav({440, 880}, 100)}}; }

inline const char* kMultiConfig = R"({
  "name": "Fixture Multi", "key_define_type": "multi", "includes_numpad": false,
  "defines": {"30": "keys/a.wav", "57": "space.wav", "1": null}
})";
inline std::map<std::string, std::string> multi_files() {
  return {{"keys/a.wav", tones_wav({660}, 80)}, {"space.wav", tones_wav({330}, 80)}};
}

// Pitch of the part of a pack file a clip plays, measured away from its edges.
inline double clip_pitch(const fs::path& file, double start_ms, double duration_ms) {
  std::ifstream in(file, std::ios::binary);
  const std::vector<std::uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
  const auto decoded = audio::decode_audio(bytes, 44100);
  if (!std::holds_alternative<audio::AudioBuffer>(decoded)) return -1;
  const auto& buffer = std::get<audio::AudioBuffer>(decoded);
  const std::size_t from = std::size_t(start_ms * 44.1);
  const std::size_t to = duration_ms > 0 ? std::min(buffer.length(), from + std::size_t(duration_ms * 44.1)) : buffer.length();
  if (to < from + 300) return -1;
  return audio::testing::measured_frequency(buffer.channels[0], 44100, from + 100, to - 100);
}

// Pitch of what a clip of an installed pack plays.
inline double clip_pitch(const PackStore& store, const std::string& folder, const Clip& clip) {
  const auto path = store.file(folder, clip.file);
  return path ? clip_pitch(*path, clip.start_ms, clip.duration_ms) : -1;
}

struct ZipEntry {
  std::string name;
  std::string body;
  enum Kind { File, Directory, Symlink, Fifo } kind = File;
  std::string target{};  // Symlink
  std::size_t zeros = 0;  // File: this many zero bytes follow the body, made while writing
};

inline void write_zip(const fs::path& path, const std::vector<ZipEntry>& entries) {
  archive* a = archive_write_new();
  archive_write_set_format_zip(a);
  archive_write_set_options(a, "zip:compression-level=1");  // quick for the large generated entries
  archive_write_open_filename(a, path.c_str());
  for (const ZipEntry& e : entries) {
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, e.name.c_str());
    archive_entry_set_perm(entry, 0644);
    if (e.kind == ZipEntry::Directory) {
      archive_entry_set_filetype(entry, AE_IFDIR);
    } else if (e.kind == ZipEntry::Symlink) {
      archive_entry_set_filetype(entry, AE_IFLNK);
      archive_entry_set_symlink(entry, e.target.c_str());
    } else if (e.kind == ZipEntry::Fifo) {
      // The writer stores only files, folders and links: written as an empty file here, made
      // a FIFO in the central directory below.
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, 0);
    } else {
      archive_entry_set_filetype(entry, AE_IFREG);
      archive_entry_set_size(entry, la_int64_t(e.body.size() + e.zeros));
    }
    archive_write_header(a, entry);
    if (e.kind == ZipEntry::File) {
      archive_write_data(a, e.body.data(), e.body.size());
      const std::string block(1 << 20, '\0');
      for (std::size_t left = e.zeros; left > 0; left -= std::min(left, block.size()))
        archive_write_data(a, block.data(), std::min(left, block.size()));
    }
    archive_entry_free(entry);
  }
  archive_write_close(a);
  archive_write_free(a);
  for (const ZipEntry& e : entries) {
    if (e.kind != ZipEntry::Fifo) continue;
    std::fstream zip(path, std::ios::binary | std::ios::in | std::ios::out);
    std::string bytes((std::istreambuf_iterator<char>(zip)), {});
    // Central directory record: signature, external attributes at +38 (Unix mode in the
    // high half), name at +46.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
      if (bytes.compare(at + 46, e.name.size(), e.name) != 0) continue;
      const std::uint32_t fifo = 0010644u << 16;
      zip.seekp(std::streamoff(at + 38));
      for (int i = 0; i < 4; ++i) zip.put(char((fifo >> (8 * i)) & 0xFF));
    }
  }
}

// Every file of a pack folder as zip entries under `prefix`.
inline std::vector<ZipEntry> zip_entries(const std::string& prefix, const std::string& config,
                                         const std::map<std::string, std::string>& files) {
  std::vector<ZipEntry> entries{{prefix + "config.json", config}};
  for (const auto& [name, body] : files) entries.push_back({prefix + name, body});
  return entries;
}

}  // namespace sonitap::packs::testing
