#include "packs/pack_store.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <random>

#include "packs/pack_archive.hpp"
#include "packs/pack_folder.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

constexpr std::size_t kMaxCopiedFiles = 5000;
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

// Copies the regular files of a pack folder; links and special files refuse the import.
std::optional<std::string> copy_folder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  std::size_t count = 0;
  fs::recursive_directory_iterator it(from, fs::directory_options::none, ec), end;
  if (ec) return std::string("cannot read the pack folder");
  for (; it != end; it.increment(ec)) {
    if (ec) return std::string("cannot read the pack folder");
    const fs::path relative = it->path().lexically_relative(from);
    const fs::file_status status = it->symlink_status(ec);
    if (fs::is_symlink(status)) return "the pack holds a link: " + relative.string();
    if (++count > kMaxCopiedFiles) return std::string("the pack folder holds too many files");
    if (fs::is_directory(status)) {
      fs::create_directories(to / relative, ec);
    } else if (fs::is_regular_file(status)) {
      if (it->file_size(ec) > kMaxFileBytes) return relative.string() + " is larger than 50 MB";
      fs::copy_file(it->path(), to / relative, ec);
    } else {
      return "the pack holds a special file: " + relative.string();
    }
    if (ec) return "cannot copy " + relative.string();
  }
  return std::nullopt;
}

// The folder holding config.json: the unpacked top, or its one sub-folder (a .zip of
// the pack's folder).
std::optional<fs::path> pack_top(const fs::path& unpacked) {
  std::error_code ec;
  if (fs::is_regular_file(fs::symlink_status(unpacked / "config.json", ec))) return unpacked;
  std::optional<fs::path> only;
  for (const auto& entry : fs::directory_iterator(unpacked, ec)) {
    if (only || !entry.is_directory(ec) || entry.is_symlink(ec)) return std::nullopt;
    only = entry.path();
  }
  if (only && fs::is_regular_file(fs::symlink_status(*only / "config.json", ec))) return only;
  return std::nullopt;
}

// A fresh staging folder inside the packs folder, so the final move is a rename.
std::optional<fs::path> make_staging(const fs::path& root) {
  std::random_device random;
  std::error_code ec;
  fs::create_directories(root, ec);
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path path = root / (".import-" + std::to_string(random()));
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

std::vector<InstalledPack> PackStore::list(std::vector<BrokenPack>* broken) const {
  std::vector<InstalledPack> packs;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(root_, ec)) {
    const std::string folder = entry.path().filename().string();
    if (folder.starts_with('.')) continue;  // staging folders and the user's hidden files
    auto refuse = [&](std::string reason) {
      if (broken) broken->push_back({folder, std::move(reason)});
    };
    if (entry.is_symlink(ec)) {
      refuse("the pack folder is a link");
    } else if (!entry.is_directory(ec)) {
      refuse("not a pack folder: import a .zip with IMPORT PACK");
    } else if (!is_pack_folder_name(folder)) {
      refuse("rename the folder: at most 72 characters, no control characters or backslashes");
    } else {
      auto checked = check_pack_folder(entry.path(), Check::Light);
      if (auto* config = std::get_if<PackConfig>(&checked)) {
        packs.push_back({folder, std::move(*config)});
      } else {
        refuse(std::get<std::string>(std::move(checked)));
      }
    }
  }
  std::sort(packs.begin(), packs.end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
  if (broken)
    std::sort(broken->begin(), broken->end(), [](const auto& a, const auto& b) { return a.folder < b.folder; });
  return packs;
}

std::variant<InstalledPack, std::string> PackStore::import(const fs::path& source) const {
  std::error_code ec;
  const fs::file_status status = fs::symlink_status(source, ec);
  const bool is_zip = fs::is_regular_file(status);
  if (!is_zip && !fs::is_directory(status)) return std::string("choose a pack folder or a .zip file");

  const auto staging = make_staging(root_);
  if (!staging) return std::string("cannot write to the packs folder");
  RemoveOnExit cleanup{*staging};
  const fs::path unpacked = *staging / "pack";
  fs::create_directory(unpacked, ec);
  if (auto error = is_zip ? unpack_zip(source, unpacked) : copy_folder(source, unpacked)) return *error;

  const auto top = pack_top(unpacked);
  if (!top) return std::string("no config.json in the pack");
  auto checked = check_pack_folder(*top, Check::Full);
  if (auto* error = std::get_if<std::string>(&checked)) return *error;
  PackConfig config = std::get<PackConfig>(std::move(checked));

  std::string base = slug(config.id);
  if (base.empty()) base = slug(config.name);
  if (base.empty()) base = slug(source.stem().string());
  if (base.empty()) base = "pack";
  std::string folder = base;
  for (int n = 2; fs::exists(fs::symlink_status(root_ / folder, ec)); ++n) folder = base + "-" + std::to_string(n);
  fs::rename(*top, root_ / folder, ec);
  if (ec) return std::string("cannot write to the packs folder");
  if (config.name.empty()) config.name = folder;
  return InstalledPack{folder, std::move(config)};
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

namespace {

nlohmann::json sound_json(const Sound& sound) {
  nlohmann::json out = nlohmann::json::array();
  for (const Clip& clip : sound) {
    if (clip.duration_ms > 0) {
      out.push_back({{"file", clip.file}, {"start", clip.start_ms}, {"duration", clip.duration_ms}});
    } else {
      out.push_back({{"file", clip.file}});
    }
  }
  return out;
}

nlohmann::json pack_json(const InstalledPack& p) {
  using nlohmann::json;
  const PackConfig& c = p.config;
  json keys = json::object();
  for (const KeySound& k : c.keys) {
    json key = json::object();
    if (k.press) key["press"] = sound_json(*k.press);
    if (k.release) key["release"] = sound_json(*k.release);
    keys[k.web_code] = std::move(key);
  }
  json mouse = json::object();
  for (const auto& [kind, sound] : c.mouse) mouse[kind] = sound_json(sound);
  auto text_or_null = [](const std::string& f) { return f.empty() ? json(nullptr) : json(f); };
  return {{"id", "pack:" + p.folder},
          {"folder", p.folder},
          {"name", c.name.empty() ? p.folder : c.name},
          {"format", c.format},
          {"kind", c.multi ? "multi" : "single"},
          {"author", text_or_null(c.author)},
          {"tags", c.tags},
          {"icon", text_or_null(c.icon)},
          {"gain", c.gain},
          {"randomPitch", c.random_pitch},
          {"press", sound_json(c.press)},
          {"release", sound_json(c.release)},
          {"keys", std::move(keys)},
          {"mouse", std::move(mouse)},
          {"ignoredKeys", c.ignored_keys},
          {"problems", c.problems}};
}

}  // namespace

std::string packs_json(const std::vector<InstalledPack>& packs, const std::vector<BrokenPack>& broken) {
  using nlohmann::json;
  json out = json::array();
  for (const InstalledPack& p : packs) out.push_back(pack_json(p));
  for (const BrokenPack& b : broken)
    out.push_back({{"id", "pack:" + b.folder}, {"folder", b.folder}, {"name", b.folder}, {"error", b.reason}});
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace sonitap::packs
