#include "recording/recorded_pack.hpp"

#include <sndfile.h>

#include <cmath>
#include <fstream>
#include <nlohmann/json.hpp>

namespace sonitap::recording {
namespace {

using nlohmann::json;

constexpr double kGapSeconds = 0.02;  // silence between two sounds in the file

// Appends `sound` and its gap; its [start, end] in milliseconds.
json append(std::vector<float>& audio, double rate, const CutSound& sound) {
  const auto ms = [rate](std::size_t frame) { return std::round(static_cast<double>(frame) * 1e6 / rate) / 1000; };
  const std::size_t start = audio.size();
  audio.insert(audio.end(), sound.samples.begin(), sound.samples.end());
  const std::size_t end = audio.size();
  audio.resize(end + static_cast<std::size_t>(kGapSeconds * rate), 0.0f);
  return json::array({ms(start), ms(end)});
}

}  // namespace

MadePack make_pack(const std::vector<KeySounds>& keys, double rate, const std::string& name, const std::string& author) {
  MadePack pack;
  pack.rate = rate;
  pack.audio.assign(static_cast<std::size_t>(kGapSeconds * rate), 0.0f);
  json definitions = json::object();
  for (const KeySounds& k : keys) {
    if (k.presses.empty()) continue;
    json press_variants = json::array(), release_variants = json::array();
    for (const CutSound& c : k.presses) press_variants.push_back(append(pack.audio, rate, c));
    for (const CutSound& c : k.releases) release_variants.push_back(append(pack.audio, rate, c));
    json timing = json::array({press_variants[0]});
    if (!release_variants.empty()) timing.push_back(release_variants[0]);
    json definition = {{"timing", std::move(timing)}};
    press_variants.erase(press_variants.begin());
    if (!release_variants.empty()) release_variants.erase(release_variants.begin());
    if (!press_variants.empty()) definition["press_variants"] = std::move(press_variants);
    if (!release_variants.empty()) definition["release_variants"] = std::move(release_variants);
    definitions[k.key] = std::move(definition);
  }
  json config = {{"config_version", "1"},
                 {"name", name},
                 {"definition_method", "single"},
                 {"audio_file", kRecordedAudioFile},
                 {"definitions", std::move(definitions)}};
  if (!author.empty()) config["author"] = author;
  pack.config = config.dump(2);
  return pack;
}

std::optional<std::string> write_pack(const MadePack& pack, const std::filesystem::path& folder) {
  SF_INFO info{};
  info.samplerate = static_cast<int>(pack.rate);
  info.channels = 1;
  info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
  const std::string audio_path = (folder / kRecordedAudioFile).string();
  SNDFILE* file = sf_open(audio_path.c_str(), SFM_WRITE, &info);
  if (!file) return "cannot write " + std::string(kRecordedAudioFile) + ": " + sf_strerror(nullptr);
  const auto frames = static_cast<sf_count_t>(pack.audio.size());
  const sf_count_t written = sf_writef_float(file, pack.audio.data(), frames);
  const int closed = sf_close(file);
  if (written != frames || closed != 0) return "cannot write " + std::string(kRecordedAudioFile);
  std::ofstream config(folder / "config.json", std::ios::binary);
  config << pack.config;
  config.close();
  if (!config) return std::string("cannot write config.json");
  return std::nullopt;
}

}  // namespace sonitap::recording
