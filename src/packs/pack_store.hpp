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

class PackStore {
 public:
  explicit PackStore(std::filesystem::path root) : root_(std::move(root)) {}

  const std::filesystem::path& root() const { return root_; }

  // Every usable pack, by folder name. Broken folders are skipped.
  std::vector<InstalledPack> list() const;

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

  // Removes an installed pack. False when there is no such pack.
  bool remove(std::string_view folder) const;

  // The file `name` of the installed pack `folder`, when both are valid and it exists.
  std::optional<std::filesystem::path> file(std::string_view folder, std::string_view name) const;

 private:
  std::filesystem::path root_;
};

// The packs folder of this user: $XDG_DATA_HOME/sonitap/packs, or
// ~/.local/share/sonitap/packs when that variable is unset or relative.
std::filesystem::path default_packs_root();

// True for names the store gives its folders: letters, digits, "-", "_", ".", not
// starting with ".".
bool is_pack_folder_name(std::string_view folder);

// The packs as the page reads them: [{"id","folder","name","kind","sound","soundup",
// "keys":{webCode: {"file"} | {"start","duration"} | null}}].
std::string packs_json(const std::vector<InstalledPack>& packs);

}  // namespace sonitap::packs
