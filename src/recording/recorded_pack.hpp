#pragma once

// A pack made from the user's own recording, as a key-name pack: one audio file holding
// every cut sound one after another, and a config.json giving each key its press and
// release as `timing` pairs (milliseconds), its further takes as "press_variants" and
// "release_variants" pairs, and the pack's `name` and `author`.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "recording/take_slicer.hpp"

namespace sonitap::recording {

inline constexpr char kRecordedAudioFile[] = "sounds.wav";

struct MadePack {
  std::vector<float> audio;  // mono
  double rate = 48000;
  std::string config;        // config.json's text
};

// Keys without a press of their own are left out (the pack's stand-ins answer for them).
MadePack make_pack(const std::vector<KeySounds>& keys, double rate, const std::string& name, const std::string& author);

// Writes the pack's two files into `folder`, which must exist. The reason when it cannot.
std::optional<std::string> write_pack(const MadePack& pack, const std::filesystem::path& folder);

}  // namespace sonitap::recording
