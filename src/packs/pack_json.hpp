#pragma once

// Packs as the pages read them. Folder names travel as wire_folder_name() gives them.
//
// The listing (packs_summary_json) holds a few bounded fields per pack, so its size does not
// grow with what the packs define:
//   {"id": "pack:<folder>", "folder", "name", "format": "scan-codes" | "key-names",
//    "kind": "single" | "multi", "author", "tags": [..], "icon": file | null, "gain",
//    "randomPitch", "keyCount", "mouseSounds": ["left", ..], "ignoredKeys",
//    "problems": [at most kListedProblems, "release/ENTER.mp3 is missing", ..],
//    "problemCount", "revision"}
// then the broken ones, {"id", "folder", "name", "error"}. `revision` changes whenever the
// pack was checked again and may play differently.
//
// One pack in full (packs_json, pack_full_json) adds its sounds:
//   "press": sound, "release": sound, "keys": {webCode: {"press"?: sound, "release"?: sound}},
//   "mouse": {"left" | "right" | "scroll-up" | "scroll-down": sound},
//   "mouseRelease": {"left" | "right": sound}  (a button's own release)
// where a sound is its variants, [{"file"} | {"file","start","duration"}] (ms), [] silence;
// a key's absent "press" is the pack's "press" (or, when that is [], a stand-in key of its
// category), an absent "release" the pack's "release".

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "packs/pack_store.hpp"

namespace sonitap::packs {

inline constexpr std::size_t kListedProblems = 5;

nlohmann::json pack_summary_json(const InstalledPack& pack, std::uint64_t revision);
nlohmann::json broken_pack_json(const BrokenPack& pack);
nlohmann::json pack_full_json(const InstalledPack& pack);

// Every pack in full, usable ones first, then the broken ones.
std::string packs_json(const std::vector<InstalledPack>& packs, const std::vector<BrokenPack>& broken = {});

// `value` as text, any invalid UTF-8 in it replaced.
std::string json_text(const nlohmann::json& value);

}  // namespace sonitap::packs
