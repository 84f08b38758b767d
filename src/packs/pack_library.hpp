#pragma once

// The host's side of user sound packs: the page's pack commands (list, one pack's sounds,
// import through the desktop's file chooser or a drop, cancel, remove, export as a .zip),
// the packs folder's changes made by hand, and the pack files served to the page and to the
// native decoder under "/packs/<folder>/<file>". Only the host touches the packs folder.
//
// Nothing slow runs on the main thread: imports and exports run one at a time on a worker
// thread, and the packs folder is listed on a thread of its own, incrementally (see
// PackListing), so the interface and every key sound go on meanwhile. Only packs the
// listing found usable, every one checked against the import's budgets, are served.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/event_names.hpp"
#include "packs/pack_listing.hpp"
#include "packs/pack_store.hpp"
#include "shell/app.hpp"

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
      : store_(std::move(store)), listing_(store_.root()), chooser_(std::move(chooser)), saver_(std::move(saver)) {}
  ~PackLibrary();  // cancels a running import or export and waits for both threads
  PackLibrary(const PackLibrary&) = delete;
  PackLibrary& operator=(const PackLibrary&) = delete;

  // Lists the packs folder for the first time and follows it from now on, announcing each
  // change to `app`'s pages; removes what an import interrupted by the end of the program
  // left. Both off the main thread.
  void start(shell::App& app);

  const std::filesystem::path& root() const { return store_.root(); }

  // The packs as the pages read them (pack_json.hpp), broken ones included; nothing until
  // the folder was first listed (kPacksChangedEvent tells when).
  std::optional<std::string> list_json() const;

  // The usable pack `folder` in full, with its sounds; nothing when there is no such pack.
  std::optional<std::string> pack_json(std::string_view folder) const;

  // Asks for a pack with the file chooser and imports it. A chosen config.json stands for
  // the folder it lies in. False when no chooser exists or an import or export is running.
  bool import_chosen(shell::App& app, shell::Window& parent);

  // Starts importing the pack at `path` and returns at once; emits kPackImportProgressEvent
  // while it runs and kPacksChangedEvent with the outcome, after `notice` when given. False
  // when an import or export is running.
  bool import_path(shell::App& app, const std::string& path, std::string notice = {});

  // Files dropped onto the window: the first is imported; the others, or all of them while
  // an import runs, are named in a notice.
  void import_dropped(shell::App& app, const std::vector<std::string>& paths);

  // Installs a pack the program made at `path`, inside `staging` (a hidden folder of the
  // packs folder), as import_path() does, and removes `staging` once done. False when an
  // import is running.
  bool import_made(shell::App& app, const std::filesystem::path& path, const std::filesystem::path& staging);

  // Stops the running import or export; it ends with {"cancelled": true}. False when none runs.
  bool cancel_import();

  // Waits until no import or export runs and the last change of the folder was listed.
  void wait_idle();

  // Removes a pack, or a broken one, and emits kPacksChangedEvent; the listing after it.
  // Nothing when there is no such pack.
  std::optional<std::string> remove(shell::App& app, std::string_view folder);

  // Asks where to save the installed pack `folder` as a .zip and exports it there. False when
  // there is no such pack or no saver.
  bool export_chosen(shell::App& app, shell::Window& parent, std::string_view folder);

  // Starts writing the installed pack `folder` to `zip` and returns at once; emits
  // kPackImportProgressEvent ("exporting": true) while it runs and kPacksChangedEvent with
  // the outcome.
  void export_to(shell::App& app, std::string_view folder, const std::string& zip);

  // The packs folder changed: lists it again, off the main thread, and emits
  // kPacksChangedEvent when the pages would read it differently.
  void refresh(shell::App& app);

  // Whether `request_path` is a pack file's address, "/packs/…": such a path is answered by
  // read() alone, never by the embedded pages.
  static bool serves(std::string_view request_path) { return request_path.starts_with(kServedPrefix); }

  // The bytes of "/packs/<folder>/<file>" (percent escapes decoded), or nothing when the
  // path does not name a file inside a pack listed as usable.
  std::optional<std::vector<std::uint8_t>> read(std::string_view request_path) const;

 private:
  // Starts `job` on the worker thread unless one runs.
  bool run_alone(std::function<void()> job);
  void import_now(shell::App& app, const std::filesystem::path& path, const std::string& notice);
  void export_now(shell::App& app, const std::string& folder, const std::string& zip);
  // Lists the folder again and returns the listing, remembered as what the pages heard.
  std::string listed_now();
  // Emits kPacksChangedEvent with the listing and one more field, when given.
  void announce(shell::App& app, const std::string& listed, std::string_view field = {},
                nlohmann::json value = nullptr);
  void follow_folder(shell::App& app);
  // The real name of a folder named by the pages, when it names a pack folder at all.
  static std::optional<std::string> real_folder(std::string_view folder);

  packs::PackStore store_;
  packs::PackListing listing_;
  Chooser chooser_;
  Saver saver_;
  std::thread worker_;
  std::atomic<bool> busy_{false};
  std::atomic<bool> cancel_{false};

  std::thread lister_;
  std::mutex lister_mutex_;
  std::condition_variable lister_wake_;
  bool relist_ = false;   // guarded by lister_mutex_
  bool updating_ = false;  // likewise: an update runs
  bool stop_ = false;     // likewise
  std::mutex heard_mutex_;
  std::string heard_;  // the listing the pages last heard
};

}  // namespace sonitap
