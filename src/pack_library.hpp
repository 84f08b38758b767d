#pragma once

// The host's side of user sound packs: the page's pack commands (list, import through the
// desktop's file chooser or a drop, remove, export as a .zip), the packs folder's changes
// made by hand, and the pack files served to the page and to the native decoder under
// "/packs/<folder>/<file>". Only the host touches the packs folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "packs/pack_store.hpp"
#include "shell/app.hpp"

namespace sonitap {

// Event sent to every page when the installed packs change or an import or export ends:
// {"packs":[…], "imported": "pack:…"}, {"packs":[…], "exported": "<path>"} or
// {"packs":[…], "error":"Pack not imported: …" | "Pack not exported: …"}.
inline constexpr std::string_view kPacksChangedEvent = "packs-changed";

class PackLibrary {
 public:
  // Opens the desktop's file chooser over `parent` and calls `done` with the chosen path,
  // or nothing when the user cancels.
  using Chooser =
      std::function<void(shell::Window& parent, std::function<void(std::optional<std::string>)> done)>;

  // Asks where to save `file_name` over `parent`; calls `done` with the path, or nothing.
  using Saver = std::function<void(shell::Window& parent, const std::string& file_name,
                                   std::function<void(std::optional<std::string>)> done)>;

  PackLibrary(packs::PackStore store, Chooser chooser, Saver saver = {})
      : store_(std::move(store)), chooser_(std::move(chooser)), saver_(std::move(saver)) {}

  const std::filesystem::path& root() const { return store_.root(); }

  // The installed packs as the page reads them.
  std::string list_json() const;

  // Asks for a pack with the file chooser, imports it and emits kPacksChangedEvent. A
  // chosen config.json stands for the folder it lies in. False when no chooser exists.
  bool import_chosen(shell::App& app, shell::Window& parent);

  // Imports the pack at `path` and emits kPacksChangedEvent with the outcome.
  void import_path(shell::App& app, const std::string& path);

  // Removes a pack and emits kPacksChangedEvent. False when there is no such pack.
  bool remove(shell::App& app, std::string_view folder);

  // Asks where to save the installed pack `folder` as a .zip, writes it and emits
  // kPacksChangedEvent with the outcome. False when there is no such pack or no saver.
  bool export_chosen(shell::App& app, shell::Window& parent, std::string_view folder);

  // Writes the installed pack `folder` to `zip` and emits kPacksChangedEvent with the outcome.
  void export_to(shell::App& app, std::string_view folder, const std::string& zip);

  // Emits kPacksChangedEvent when the packs folder lists differently from what the pages
  // last heard (a pack copied in or deleted by hand).
  void refresh(shell::App& app);

  // The bytes of "/packs/<folder>/<file>" (percent escapes decoded), or nothing when the
  // path does not name a file inside an installed pack.
  std::optional<std::vector<std::uint8_t>> read(std::string_view request_path) const;

 private:
  // The event with the current listing; remembers it for refresh().
  std::string changed_payload(std::string_view field, const std::string& value);

  packs::PackStore store_;
  Chooser chooser_;
  Saver saver_;
  std::string last_listed_;
};

}  // namespace sonitap
