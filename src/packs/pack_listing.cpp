#include "packs/pack_listing.hpp"

#include <sys/stat.h>

#include <vector>

#include "packs/pack_json.hpp"
#include "packs/pack_limits.hpp"
#include "packs/pack_store.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

// FNV-1a over the bytes of each value added.
struct Stamp {
  std::uint64_t value = 14695981039346656037ull;
  void add(const void* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) {
      value ^= static_cast<const unsigned char*>(data)[i];
      value *= 1099511628211ull;
    }
  }
  void add(std::string_view text) { add(text.data(), text.size() + 1); }  // with its end
  void add(const struct stat& info) {
    const std::int64_t fields[] = {std::int64_t(info.st_mode), std::int64_t(info.st_size),
                                   std::int64_t(info.st_mtim.tv_sec), std::int64_t(info.st_mtim.tv_nsec),
                                   std::int64_t(info.st_ino)};
    add(fields, sizeof fields);
  }
};

}  // namespace

std::optional<std::uint64_t> entry_stamp(const fs::path& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return std::nullopt;
  Stamp stamp;
  stamp.add(info);
  if (!S_ISDIR(info.st_mode)) return stamp.value;
  // What the check reads is bounded by the entry and nesting limits, and so is this walk:
  // past them the check refuses the pack whatever else changes.
  std::error_code ec;
  std::size_t seen = 0;
  for (fs::recursive_directory_iterator it(path, fs::directory_options::none, ec), end;
       !ec && it != end && seen <= kMaxEntries; it.increment(ec), ++seen) {
    if (std::size_t(it.depth()) > kMaxNesting) {
      it.disable_recursion_pending();
      continue;
    }
    if (::lstat(it->path().c_str(), &info) != 0) continue;  // gone meanwhile: its folder changed too
    stamp.add(it->path().lexically_relative(path).native());
    stamp.add(info);
  }
  return stamp.value;
}

bool PackListing::update() {
  std::lock_guard updating(update_mutex_);
  std::map<std::string, std::uint64_t> found;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    std::string folder = entry.path().filename().string();
    if (folder.starts_with('.')) continue;  // staging folders and the user's hidden files
    found[std::move(folder)] = entry_stamp(entry.path()).value_or(0);
  }

  // Only the entries that are new or changed are checked, without holding the lock.
  std::map<std::string, Entry> fresh;
  {
    std::lock_guard lock(mutex_);
    for (const auto& [folder, stamp] : found) {
      const auto known = entries_.find(folder);
      if (known == entries_.end() || known->second.stamp != stamp || stamp == 0) fresh[folder].stamp = stamp;
    }
  }
  for (auto& [folder, entry] : fresh) {
    auto checked = check_listed(root_ / folder);
    if (auto* config = std::get_if<PackConfig>(&checked)) {
      entry.config = std::make_shared<const PackConfig>(std::move(*config));
    } else {
      entry.reason = std::get<std::string>(std::move(checked));
      entry.shown = json_text(broken_pack_json({folder, entry.reason}));
    }
  }

  std::lock_guard lock(mutex_);
  bool changed = !ready_;
  ready_ = true;
  for (auto it = entries_.begin(); it != entries_.end();) {
    if (found.contains(it->first)) {
      ++it;
    } else {
      it = entries_.erase(it);
      changed = true;
    }
  }
  for (auto& [folder, entry] : fresh) {
    Entry& slot = entries_[folder];
    if (entry.config) {
      // A pack checked again is a new revision, so the pages load its sounds again.
      entry.revision = next_revision_++;
      entry.shown = json_text(pack_summary_json({folder, *entry.config}, entry.revision));
    }
    changed = changed || slot.shown != entry.shown;
    slot = std::move(entry);
  }
  if (changed) json_ = joined();
  return changed;
}

void PackListing::forget(const std::string& folder) {
  std::lock_guard lock(mutex_);
  if (entries_.erase(folder) > 0) json_ = joined();
}

bool PackListing::ready() const {
  std::lock_guard lock(mutex_);
  return ready_;
}

std::string PackListing::json() const {
  std::lock_guard lock(mutex_);
  return json_;
}

std::shared_ptr<const PackConfig> PackListing::usable(std::string_view folder) const {
  std::lock_guard lock(mutex_);
  const auto it = entries_.find(std::string(folder));
  return it == entries_.end() ? nullptr : it->second.config;
}

std::string PackListing::joined() const {
  std::string out = "[";
  for (bool usable : {true, false})
    for (const auto& [folder, entry] : entries_) {
      if (bool(entry.config) != usable) continue;
      if (out.size() > 1) out += ',';
      out += entry.shown;
    }
  return out + "]";
}

}  // namespace sonitap::packs
