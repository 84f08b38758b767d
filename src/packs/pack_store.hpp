#pragma once

// The user's sound packs, one folder each under the packs folder
// ($XDG_DATA_HOME/sonitap/packs): listing, importing from a folder or a .zip, removing,
// and finding a pack's file to play. An import that fails leaves nothing behind.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "packs/pack_config.hpp"
#include "packs/pack_source.hpp"

namespace sonitap::packs {

struct InstalledPack {
  std::string folder;  // the folder's name under the packs folder; the pack's id is "pack:" + folder
  PackConfig config;
};

// A folder in the packs folder that cannot be played, and why.
struct BrokenPack {
  std::string folder;
  std::string reason;
};

class PackStore {
 public:
  explicit PackStore(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // Every usable pack, by folder name. Everything else in the packs folder (hidden names
  // aside) goes to `broken` with its reason, when given.
  std::vector<InstalledPack> list(std::vector<BrokenPack>* broken = nullptr) const;

  // Told how far an import has come (0-100); false cancels it.
  using ImportWatcher = std::function<bool(int percent)>;

  // Checks the pack at `source` (a folder or a .zip) in full and copies the files it plays
  // (and its icon) in under a new folder, through a staging folder renamed into place. The
  // reason on refusal or cancellation (kStopped); nothing installed changes then. Imports
  // must not overlap: each begins by removing what an interrupted one left.
  std::variant<InstalledPack, std::string> import(const std::filesystem::path& source,
                                                  const ImportWatcher& watch = {}) const;

  // Removes staging folders an interrupted import left in the packs folder.
  void remove_staging() const;

  // Removes an installed pack, or a broken one. False when there is no such pack.
  bool remove(std::string_view folder) const;

  // The file `name` of the installed pack `folder`, when both are valid and it exists.
  std::optional<std::filesystem::path> file(std::string_view folder, std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// The packs folder of this user: $XDG_DATA_HOME/sonitap/packs, or
// ~/.local/share/sonitap/packs when that variable is unset or relative.
std::filesystem::path default_packs_root();

// What list() makes of the entry `path` of the packs folder: its light check when it is a
// pack folder, else the reason it is not.
std::variant<PackConfig, std::string> check_listed(const std::filesystem::path& path);

// True for the folder names the store uses: the ones it gives (letters, digits, "-"), and
// the printable names of folders copied in by hand ("Cherry MX (v2)"); never hidden, never
// more than one path component.
bool is_pack_folder_name(std::string_view folder);

}  // namespace sonitap::packs
