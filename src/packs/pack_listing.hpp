#pragma once

// The packs folder as last listed, kept up to date incrementally: each entry is checked
// again only when its stamp (the sizes and times of what is in it) changed, so a change in
// one pack costs one pack's check, and the listing the pages read stays a few bounded
// fields per pack (see pack_json.hpp). Updates run off the main thread; reading the result
// is cheap and may happen on any thread meanwhile.

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "packs/pack_config.hpp"

namespace sonitap::packs {

class PackListing {
 public:
  explicit PackListing(std::filesystem::path root) : root_(std::move(root)) {}

  // Lists the packs folder again, checking only the entries that changed. True when what
  // the pages read changed. One update at a time; callers on other threads wait.
  bool update();

  // Drops `folder` (a real name) from the listing at once, as after removing it.
  void forget(const std::string& folder);

  // True once the folder was listed.
  bool ready() const;

  // The listing as the pages read it, usable packs first, each group by folder name.
  std::string json() const;

  // The usable pack in `folder` (a real name), checked as listed, or nothing.
  std::shared_ptr<const PackConfig> usable(std::string_view folder) const;

 private:
  struct Entry {
    std::uint64_t stamp = 0;
    std::uint64_t revision = 0;
    std::shared_ptr<const PackConfig> config;  // null when broken
    std::string reason;                        // why it is broken
    std::string shown;                         // the entry as the pages read it
  };
  std::string joined() const;  // callers hold mutex_

  std::filesystem::path root_;
  std::mutex update_mutex_;
  mutable std::mutex mutex_;
  std::map<std::string, Entry> entries_;
  std::uint64_t next_revision_ = 1;
  std::string json_ = "[]";
  bool ready_ = false;
};

// A number that changes when anything in the packs folder entry `path` is added, removed,
// renamed, resized or written (links are not followed); nothing when it cannot be read.
std::optional<std::uint64_t> entry_stamp(const std::filesystem::path& path);

}  // namespace sonitap::packs
