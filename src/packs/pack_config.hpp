#pragma once

// A sound pack's config.json, read and checked without touching any file, and brought to one
// shape whatever its format: every key's press and release sound as parts of the pack's
// files, with their variants, plus the pack's own defaults, mouse sounds and options.
//
// Formats read: scan-code packs ("key_define_type" "single" or "multi", `version` 1 or 2,
// `{N-M}` variant ranges, `soundup` and "<code>-up" release defines) and web-key-name packs
// ("config_version", "definition_method", "definitions" keyed by "KeyA", "MouseLeft"…).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace sonitap::packs {

inline constexpr std::size_t kMaxDefines = 2000;
inline constexpr std::size_t kMaxVariants = 64;     // files one `{N-M}` range may name
inline constexpr std::size_t kMaxPackFiles = 5000;  // distinct files one pack may name

// A part of a pack file: the whole file when `duration_ms` is 0, else `duration_ms` from
// `start_ms`.
struct Clip {
  std::string file;
  double start_ms = 0;
  double duration_ms = 0;
  bool operator==(const Clip&) const = default;
};

// A sound and its variants, one picked per press. Empty: silence.
using Sound = std::vector<Clip>;

// What the pack gives one key. An unset press leaves the key to the pack's default press
// (or a stand-in key of its category); an unset release to the pack's default release.
struct KeySound {
  std::string web_code;  // "KeyA", "Enter", ...
  std::optional<Sound> press;
  std::optional<Sound> release;
};

// The mouse sounds a pack may give, by the program's names.
inline constexpr std::string_view kMouseSounds[] = {"left", "right", "scroll-up", "scroll-down"};

struct PackConfig {
  std::string format;  // "scan-codes" or "key-names"
  std::string id;      // may be empty
  std::string name;    // may be empty: the folder name stands in
  std::string author;
  std::vector<std::string> tags;
  std::string icon;    // a picture in the pack, or empty
  bool multi = false;  // one file per key, rather than slices of one file
  Sound press;         // for keys without their own press; empty: stand-ins
  Sound release;       // for keys without their own release; empty: silent
  std::vector<KeySound> keys;        // one per key, in the order the pack defines them
  std::map<std::string, Sound> mouse;  // by kMouseSounds name
  std::map<std::string, Sound> mouse_release;  // a button's own release, by kMouseSounds name
  double gain = 1;                   // from options.recommended_volume
  double random_pitch = 0;           // spread of the playback rate, as a fraction
  std::size_t ignored_keys = 0;      // defines of keys the program does not know
  std::vector<std::string> problems;  // what is missing or bad; the rest plays

  // Every sound file the pack names, each once (the icon is not among them).
  std::vector<std::string> files() const;

  // Drops every part of `file` from every sound: a missing file plays as silence.
  void drop_file(std::string_view file);

  // True when at least one key or mouse sound has something to play.
  bool playable() const;
};

// A file name a pack may use: relative, inside the pack folder, no "..", no backslash.
bool is_safe_file_name(std::string_view name);

// The files a name with a `{N-M}` range stands for (N..M, zero-padded to N's width when N is
// written with a leading zero), or the name alone. The reason when the range is backwards,
// too wide or leads outside the pack.
std::variant<std::vector<std::string>, std::string> expand_variants(std::string_view name);

}  // namespace sonitap::packs
