#pragma once

// A pack as it arrives, a folder or a .zip, seen as a list of entries before anything is
// copied or inflated; then only the files the pack needs are copied out of it. Every entry
// is checked as it is listed: a name that stays inside the pack, no link or special file,
// no name twice, at most kMaxEntries entries and kMaxNesting levels of folders, no file over
// kMaxFileBytes. Refusals name the entry (made safe to show) and the limit.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace sonitap::packs {

struct SourceEntry {
  std::string name;  // path inside the source, "/"-separated, no trailing "/"
  bool directory = false;
  std::uintmax_t size = 0;  // files: bytes once unpacked (the header's word for a .zip)
};

using SourceEntries = std::vector<SourceEntry>;

// Told of every block copied out of a source (its size in bytes); answers false to stop.
using CopyWatcher = std::function<bool(std::uintmax_t bytes)>;

// The reason copying stopped when the watcher asked it to.
inline constexpr std::string_view kStopped = "the import was cancelled";

// Collects a source's entries, refusing the first one that breaks a rule.
class EntryList {
 public:
  enum class Kind { File, Directory, Link, Special };
  // `what` names the source in refusals: "the .zip" or "the pack".
  explicit EntryList(std::string what) : what_(std::move(what)) {}
  std::optional<std::string> add(std::string name, Kind kind, std::uintmax_t size);
  SourceEntries take() { return std::move(entries_); }

 private:
  std::string what_;
  SourceEntries entries_;
  std::set<std::string> names_;
};

// The entries of a pack folder (links are not followed).
std::variant<SourceEntries, std::string> list_folder(const std::filesystem::path& folder);

// Copies the files `wanted` (entry names) of a pack folder into `target`, keeping their
// paths, refusing a file that changed into a link or grew past kMaxFileBytes meanwhile.
std::optional<std::string> copy_folder_files(const std::filesystem::path& folder,
                                             const std::set<std::string>& wanted,
                                             const std::filesystem::path& target,
                                             const CopyWatcher& watch);

// The next block of a file being copied: empty at the end, nothing when reading failed.
using BlockReader = std::function<std::optional<std::string_view>()>;

// Creates the file `path` exclusively (never through a link) and writes the blocks `read`
// gives, stopping past kMaxFileBytes whatever the source declared. `shown` names the file in
// refusals, `unreadable` is the refusal when reading fails.
std::optional<std::string> write_new_file(const std::filesystem::path& path,
                                          const std::string& shown, const BlockReader& read,
                                          const std::string& unreadable, const CopyWatcher& watch);

}  // namespace sonitap::packs
