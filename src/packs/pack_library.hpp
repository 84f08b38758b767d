#pragma once

// The host's side of user sound packs: the page's pack commands (list, import through the
// desktop's file chooser or a drop, cancel an import, remove, export as a .zip), the packs
// folder's changes made by hand, and the pack files served to the page and to the native
// decoder under "/packs/<folder>/<file>". Only the host touches the packs folder. Imports run one at a time on a thread of their own, so the interface and every
// key sound go on meanwhile.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "packs/pack_store.hpp"
#include "shell/app.hpp"
#include "bridge/event_names.hpp"

namespace sonitap {


class PackLibrary {
 public:
  static constexpr std::string_view kServedPrefix = "/packs/";

  // Opens the desktop's file chooser over `parent` and calls `done` with the chosen path,
  // or nothing when the user cancels.
  using Chooser =
      std::function<void(shell::Window& parent, std::function<void(std::optional<std::string>)> done)>;

  // Asks where to save `file_name` over `parent`; calls `done` with the path, or nothing.
  using Saver = std::function<void(shell::Window& parent, const std::string& file_name,
                                   std::function<void(std::optional<std::string>)> done)>;

  PackLibrary(packs::PackStore store, Chooser chooser, Saver saver = {})
      : store_(std::move(store)), chooser_(std::move(chooser)), saver_(std::move(saver)) {}
  ~PackLibrary();  // cancels a running import and waits for its end
  PackLibrary(const PackLibrary&) = delete;
  PackLibrary& operator=(const PackLibrary&) = delete;

  // Removes, off the main thread, what an import interrupted by the end of the program left.
  void start();

  const std::filesystem::path& root() const { return store_.root(); }

  // The installed packs as the page reads them, the broken ones included.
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

  // Removes a pack, or a broken one, and emits kPacksChangedEvent. False when there is no
  // such pack.
  bool remove(shell::App& app, std::string_view folder);

  // Asks where to save the installed pack `folder` as a .zip, writes it and emits
  // kPacksChangedEvent with the outcome. False when there is no such pack or no saver.
  bool export_chosen(shell::App& app, shell::Window& parent, std::string_view folder);

  // Writes the installed pack `folder` to `zip` and emits kPacksChangedEvent with the outcome.
  void export_to(shell::App& app, std::string_view folder, const std::string& zip);

  // Emits kPacksChangedEvent when the packs folder lists differently from what the pages
  // last heard (a pack copied in or deleted by hand). Main thread.
  void refresh(shell::App& app);

  // Whether `request_path` is a pack file's address, "/packs/…": such a path is answered by
  // read() alone, never by the embedded pages.
  static bool serves(std::string_view request_path) { return request_path.starts_with(kServedPrefix); }

  // The bytes of "/packs/<folder>/<file>" (percent escapes decoded), or nothing when the
  // path does not name a file inside an installed pack.
  std::optional<std::vector<std::uint8_t>> read(std::string_view request_path) const;

 private:
  // Starts `job` on the import thread unless one runs.
  bool run_alone(std::function<void()> job);
  void import_now(shell::App& app, const std::filesystem::path& path);
  // The listing now, remembered as what the pages last heard. Any thread.
  std::string listed_now();

  packs::PackStore store_;
  Chooser chooser_;
  Saver saver_;
  std::mutex listed_mutex_;
  std::string last_listed_;
  std::thread worker_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};
};

}  // namespace sonitap
