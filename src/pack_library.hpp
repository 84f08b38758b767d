#pragma once

// The host's side of user sound packs: the page's pack commands (list, import through the
// desktop's file chooser, remove) and the pack files served to the page and to the native
// decoder under "/packs/<folder>/<file>". Only the host touches the packs folder.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_store.hpp"
#include "shell/app.hpp"

namespace sonitap {

// Event sent to every page when the installed packs change or an import ends:
// {"packs":[…], "imported": "pack:…"} or {"packs":[…], "error":"Pack not imported: …"}.
inline constexpr std::string_view kPacksChangedEvent = "packs-changed";

class PackLibrary {
 public:
  // Opens the desktop's file chooser over `parent` and calls `done` with the chosen path,
  // or nothing when the user cancels.
  using Chooser =
      std::function<void(shell::Window& parent, std::function<void(std::optional<std::string>)> done)>;

  PackLibrary(packs::PackStore store, Chooser chooser) : store_(std::move(store)), chooser_(std::move(chooser)) {}

  // The installed packs as the page reads them.
  std::string list_json() const;

  // Asks for a pack with the file chooser, imports it and emits kPacksChangedEvent. A
  // chosen config.json stands for the folder it lies in. False when no chooser exists.
  bool import_chosen(shell::App& app, shell::Window& parent);

  // Imports the pack at `path` and emits kPacksChangedEvent with the outcome.
  void import_path(shell::App& app, const std::string& path);

  // Removes a pack and emits kPacksChangedEvent. False when there is no such pack.
  bool remove(shell::App& app, std::string_view folder);

  // The bytes of "/packs/<folder>/<file>" (percent escapes decoded), or nothing when the
  // path does not name a file inside an installed pack.
  std::optional<std::vector<std::uint8_t>> read(std::string_view request_path) const;

 private:
  packs::PackStore store_;
  Chooser chooser_;
};

}  // namespace sonitap
