#include "packs/pack_store.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

#include "packs/pack_archive.hpp"
#include "packs/pack_folder.hpp"
#include "packs/pack_limits.hpp"
#include "packs/pack_source.hpp"
#include "text/display_text.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxFolderName = 64;

// A folder name from the pack's id, name or file name: lower case, runs of anything else
// turned into one "-".
std::string slug(std::string_view text) {
  std::string out;
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      out.push_back(static_cast<char>(std::tolower(c)));
    } else if (!out.empty() && out.back() != '-') {
      out.push_back('-');
    }
    if (out.size() >= kMaxFolderName) break;
  }
  while (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

constexpr std::string_view kStagingPrefix = ".import-";
// The part of an import's progress spent copying; decoding takes the rest.
constexpr double kCopyShare = 0.2;

// Where config.json lies in a source: at its top, or in its one top folder (a .zip of the
// pack's folder). The prefix of every pack file's entry name ("" or "<folder>/").
std::optional<std::string> pack_prefix(const SourceEntries& entries) {
  std::optional<std::string> top;
  bool at_root = false;
  for (const SourceEntry& e : entries) {
    if (e.name == "config.json" && !e.directory) at_root = true;
    const std::string first = e.name.substr(0, e.name.find('/'));
    if (!top) top = first;
    if (*top != first) top = "";
  }
  if (at_root) return std::string();
  if (!top || top->empty()) return std::nullopt;
  const std::string config = *top + "/config.json";
  const bool found = std::any_of(entries.begin(), entries.end(),
                                 [&](const SourceEntry& e) { return e.name == config && !e.directory; });
  if (!found) return std::nullopt;
  return *top + "/";
}

// A picture shown for the pack, kept beside its sounds: the first "icon.*" at its top.
std::optional<std::string> icon_entry(const SourceEntries& entries, const std::string& prefix) {
  for (const char* name : {"icon.png", "icon.jpg", "icon.jpeg", "icon.svg", "icon.webp"}) {
    const std::string wanted = prefix + name;
    if (std::any_of(entries.begin(), entries.end(), [&](const auto& e) { return e.name == wanted && !e.directory; }))
      return wanted;
  }
  return std::nullopt;
}

// A fresh staging folder inside the packs folder, so the final move is a rename.
std::optional<fs::path> make_staging(const fs::path& root) {
  std::random_device random;
  std::error_code ec;
  fs::create_directories(root, ec);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path path = root / (std::string(kStagingPrefix) + std::to_string(random()));
    if (fs::create_directory(path, ec) && !ec) return path;
  }
  return std::nullopt;
}

struct RemoveOnExit {
  fs::path path;
  ~RemoveOnExit() {
    std::error_code ec;
    if (!path.empty()) fs::remove_all(path, ec);
  }
};

}  // namespace

bool is_pack_folder_name(std::string_view folder) {
  if (folder.empty() || folder.size() > kMaxFolderName + 8 || folder.front() == '.' || folder.front() == ' ' ||
      folder.back() == ' ')
    return false;
  // Printable text as people name folders ("Cherry MX (v2)"), one path component.
  return std::none_of(folder.begin(), folder.end(), [](unsigned char c) {
    return c < 0x20 || c == 0x7f || c == '/' || c == '\\';
  });
}

fs::path default_packs_root() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/') return fs::path(data) / "sonitap" / "packs";
  const char* home = std::getenv("HOME");
  return fs::path(home ? home : "/") / ".local" / "share" / "sonitap" / "packs";
}

std::variant<PackConfig, std::string> check_listed(const fs::path& path) {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(path, ec);
  if (fs::is_symlink(status)) return std::string("the pack folder is a link");
  if (!fs::is_directory(status)) return std::string("not a pack folder: import a .zip with IMPORT PACK");
  if (!is_pack_folder_name(path.filename().string()))
    return std::string("rename the folder: at most 72 characters, no control characters or backslashes");
  return check_pack_folder(path, Check::Light);
}

std::vector<InstalledPack> PackStore::list(std::vector<BrokenPack>* broken) const {
  std::vector<InstalledPack> packs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string folder = entry.path().filename().string();
    if (folder.starts_with('.')) continue;  // staging folders and the user's hidden files
    auto checked = check_listed(entry.path());
    if (auto* config = std::get_if<PackConfig>(&checked)) {
      packs.push_back({folder, std::move(*config)});
    } else if (broken) {
      broken->push_back({folder, std::get<std::string>(std::move(checked))});
    }
  }
  std::sort(packs.begin(), packs.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
  if (broken)
    std::sort(broken->begin(), broken->end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
  return packs;
}

void PackStore::remove_staging() const {
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    if (!entry.path().filename().string().starts_with(kStagingPrefix)) continue;
    std::error_code ignored;
    if (entry.is_directory(ignored) && !entry.is_symlink(ignored)) fs::remove_all(entry.path(), ignored);
  }
}

std::variant<InstalledPack, std::string> PackStore::import(const fs::path& source, const ImportWatcher& watch) const {
  const auto progress = [&watch](double fraction) { return !watch || watch(int(fraction * 100)); };
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(source, ec);
  const bool is_zip = fs::is_regular_file(status);
  if (!is_zip && !fs::is_directory(status)) return std::string("choose a pack folder or a .zip file");

  // Everything is listed and checked before the first byte is copied or inflated.
  auto listed = is_zip ? list_zip(source) : list_folder(source);
  if (auto* error = std::get_if<std::string>(&listed)) return *error;
  const SourceEntries entries = std::get<SourceEntries>(std::move(listed));
  const auto prefix = pack_prefix(entries);
  if (!prefix) return std::string("no config.json in the pack");

  remove_staging();
  const auto staging = make_staging(root_);
  if (!staging) return std::string("cannot write to the packs folder");
  RemoveOnExit cleanup{*staging};
  const fs::path unpacked = *staging / "pack";
  const fs::path top = prefix->empty() ? unpacked : unpacked / prefix->substr(0, prefix->size() - 1);
  const auto copy = [&](const std::set<std::string>& wanted, const CopyWatcher& copied) {
    return is_zip ? unpack_zip_files(source, wanted, unpacked, copied)
                  : copy_folder_files(source, wanted, unpacked, copied);
  };
  if (auto error = copy({*prefix + "config.json"}, [](std::uintmax_t) { return true; })) return *error;
  auto config = read_pack_config(top);
  if (auto* error = std::get_if<std::string>(&config)) return *error;

  // Only the files the pack plays, and its icon, are installed; their sizes as listed must
  // fit the pack's budget before any is copied.
  std::set<std::string> wanted;
  std::set<std::string> icons;  // relative to the pack's top
  if (const auto icon = icon_entry(entries, *prefix)) icons.insert(icon->substr(prefix->size()));
  if (const std::string& icon = std::get<PackConfig>(config).icon; !icon.empty()) icons.insert(icon);
  for (const std::string& icon : icons) wanted.insert(*prefix + icon);
  // A file missing from the source is named by the check below.
  for (const std::string& file : std::get<PackConfig>(config).files())
    if (file != "config.json") wanted.insert(*prefix + file);
  std::uintmax_t listed_bytes = 0;
  std::set<std::string> present;
  for (const SourceEntry& e : entries) {
    if (e.directory || !wanted.contains(e.name)) continue;
    listed_bytes += e.size;
    present.insert(e.name);
  }
  wanted = std::move(present);
  if (listed_bytes > kMaxPackBytes) return too_many_bytes(listed_bytes);
  std::uintmax_t copied_bytes = 0;
  bool over_budget = false;
  const auto counted = [&](std::uintmax_t bytes) {
    copied_bytes += bytes;
    over_budget = copied_bytes > kMaxPackBytes;
    return !over_budget && progress(kCopyShare * double(copied_bytes) / double(std::max<std::uintmax_t>(listed_bytes, 1)));
  };
  if (auto error = copy(wanted, counted)) {
    if (over_budget) return "the pack's files come to more than " + std::to_string(kMaxPackBytes >> 20) + " MB";
    return *error;
  }

  auto checked = check_pack_folder(top, Check::Full, [&](std::size_t done, std::size_t files) {
    return progress(kCopyShare + (1 - kCopyShare) * double(done) / double(std::max<std::size_t>(files, 1)));
  });
  if (auto* error = std::get_if<std::string>(&checked)) return *error;
  PackConfig pack = std::get<PackConfig>(std::move(checked));
  if (!progress(1.0)) return std::string(kStopped);
  // A picture the check did not keep (too large, say) is not kept on disk either.
  const std::vector<std::string> sounds = pack.files();
  for (const std::string& icon : icons) {
    const std::uintmax_t size = fs::file_size(top / icon, ec);
    const bool sound = std::find(sounds.begin(), sounds.end(), icon) != sounds.end();
    if (!sound && !ec && size > kMaxIconBytes) fs::remove(top / icon, ec);
  }

  std::string base = slug(pack.id);
  if (base.empty()) base = slug(pack.name);
  if (base.empty()) base = slug(source.stem().string());
  if (base.empty()) base = "pack";
  std::string folder = base;
  for (int n = 2; fs::exists(fs::symlink_status(root_ / folder, ec)); ++n) folder = base + "-" + std::to_string(n);
  fs::rename(top, root_ / folder, ec);
  if (ec) return std::string("cannot write to the packs folder");
  if (pack.name.empty()) pack.name = folder;
  return InstalledPack{folder, std::move(pack)};
}

bool PackStore::remove(std::string_view folder) const {
  // Any entry list() shows may go, broken ones included: one name, not hidden, no link followed.
  if (folder.empty() || folder.front() == '.' || folder.find('/') != std::string_view::npos ||
      folder.find('\0') != std::string_view::npos)
    return false;
  const fs::path path = root_ / folder;
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(path, ec))) return false;
  fs::remove_all(path, ec);
  return !ec;
}

std::optional<fs::path> PackStore::file(std::string_view folder, std::string_view name) const {
  if (!is_pack_folder_name(folder)) return std::nullopt;
  std::error_code ec;
  const fs::path path = root_ / folder;
  if (!fs::is_directory(fs::symlink_status(path, ec))) return std::nullopt;
  return pack_file(path, name);
}

}  // namespace sonitap::packs
