#pragma once

// The host's side of user sound packs: the page's pack commands (list, import through the
// desktop's file chooser, cancel an import, remove) and the pack files served to the page
// and to the native decoder under "/packs/<folder>/<file>". Only the host touches the packs
// folder. Imports run one at a time on a thread of their own, so the interface and every
// key sound go on meanwhile.

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "packs/pack_store.hpp"
#include "shell/app.hpp"

namespace sonitap {

// Event sent to every page when the installed packs change or an import ends:
// {"packs":[…], "imported": "pack:…"}, {"packs":[…], "error":"Pack not imported: …"} or
// {"packs":[…], "cancelled": true}.
inline constexpr std::string_view kPacksChangedEvent = "packs-changed";
// Event sent while an import runs: {"source": name of the chosen file, "percent": 0-100}.
inline constexpr std::string_view kPackImportProgressEvent = "pack-import-progress";

class PackLibrary {
 public:
  // Opens the desktop's file chooser over `parent` and calls `done` with the chosen path,
  // or nothing when the user cancels.
  using Chooser =
      std::function<void(shell::Window& parent, std::function<void(std::optional<std::string>)> done)>;

  PackLibrary(packs::PackStore store, Chooser chooser) : store_(std::move(store)), chooser_(std::move(chooser)) {}
  ~PackLibrary();  // cancels a running import and waits for its end
  PackLibrary(const PackLibrary&) = delete;
  PackLibrary& operator=(const PackLibrary&) = delete;

  // Removes, off the main thread, what an import interrupted by the end of the program left.
  void start();

  // The installed packs as the page reads them.
  std::string list_json() const;

  // Asks for a pack with the file chooser and imports it. A chosen config.json stands for
  // the folder it lies in. False when no chooser exists or an import is running.
  bool import_chosen(shell::App& app, shell::Window& parent);

  // Starts importing the pack at `path` and returns at once; emits kPackImportProgressEvent
  // while it runs and kPacksChangedEvent with the outcome. False when an import is running.
  bool import_path(shell::App& app, const std::string& path);

  // Stops the running import; it ends with {"cancelled": true}. False when none runs.
  bool cancel_import();

  // Waits until no import runs.
  void wait_idle();

  // Removes a pack and emits kPacksChangedEvent. False when there is no such pack.
  bool remove(shell::App& app, std::string_view folder);

  // The bytes of "/packs/<folder>/<file>" (percent escapes decoded), or nothing when the
  // path does not name a file inside an installed pack.
  std::optional<std::vector<std::uint8_t>> read(std::string_view request_path) const;

 private:
  // Starts `job` on the import thread unless one runs.
  bool run_alone(std::function<void()> job);
  void import_now(shell::App& app, const std::filesystem::path& path);

  packs::PackStore store_;
  Chooser chooser_;
  std::thread worker_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};
};

}  // namespace sonitap
