#include "packs/pack_library.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "text/display_text.hpp"
#include "packs/folder_wire_name.hpp"
#include "packs/pack_export.hpp"
#include "packs/pack_folder.hpp"
#include "packs/pack_json.hpp"
#include "percent_escapes.hpp"

namespace sonitap {

PackLibrary::~PackLibrary() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  {
    std::lock_guard lock(lister_mutex_);
    stop_ = true;
  }
  lister_wake_.notify_all();
  if (lister_.joinable()) lister_.join();
}

void PackLibrary::start(shell::App& app) {
  run_alone([this] { store_.remove_staging(); });
  if (!lister_.joinable()) lister_ = std::thread([this, &app] { follow_folder(app); });
  refresh(app);
}

void PackLibrary::follow_folder(shell::App& app) {
  for (;;) {
    {
      std::unique_lock lock(lister_mutex_);
      lister_wake_.wait(lock, [this] { return relist_ || stop_; });
      if (stop_) return;
      relist_ = false;
      updating_ = true;
    }
    try {
      if (listing_.update()) {
        const std::string listed = listing_.json();
        bool heard = false;
        {
          std::lock_guard lock(heard_mutex_);
          heard = listed == heard_;
          heard_ = listed;
        }
        if (!heard) announce(app, listed);
      }
    } catch (const std::exception& e) {  // the last resort: this listing is lost, the next may do
      std::fprintf(stderr, "Sonitap: listing the sound packs failed: %s\n", display_text(e.what(), 200).c_str());
    }
    {
      std::lock_guard lock(lister_mutex_);
      updating_ = false;
    }
    lister_wake_.notify_all();
  }
}

void PackLibrary::refresh(shell::App&) {
  {
    std::lock_guard lock(lister_mutex_);
    relist_ = true;
  }
  lister_wake_.notify_all();
}

std::optional<std::string> PackLibrary::list_json() const {
  if (!listing_.ready()) return std::nullopt;
  return listing_.json();
}

std::optional<std::string> PackLibrary::real_folder(std::string_view folder) {
  auto real = packs::folder_from_wire(folder);
  if (!real || real->empty() || real->front() == '.' || real->find('/') != std::string::npos ||
      real->find('\0') != std::string::npos)
    return std::nullopt;
  return real;
}

std::optional<std::string> PackLibrary::pack_json(std::string_view folder) const {
  const auto real = real_folder(folder);
  if (!real) return std::nullopt;
  const auto config = listing_.usable(*real);
  if (!config) return std::nullopt;
  return packs::json_text(packs::pack_full_json({*real, *config}));
}

std::string PackLibrary::listed_now() {
  listing_.update();
  std::string listed = listing_.json();
  std::lock_guard lock(heard_mutex_);
  heard_ = listed;
  return listed;
}

void PackLibrary::announce(shell::App& app, const std::string& listed, std::string_view field, nlohmann::json value) {
  // The listing is joined from entries already made safe; only the one field is added.
  std::string payload = "{\"packs\":" + listed;
  if (!field.empty()) payload += "," + packs::json_text(std::string(field)) + ":" + packs::json_text(value);
  app.emit(kPacksChangedEvent, payload + "}");
}

bool PackLibrary::run_alone(std::function<void()> job) {
  if (busy_.exchange(true)) return false;
  if (worker_.joinable()) worker_.join();  // the last job has ended: only its thread remains
  cancel_ = false;
  worker_ = std::thread([this, job = std::move(job)] {
    try {
      job();
    } catch (const std::exception& e) {  // the last resort: the outcome is lost, the program goes on
      std::fprintf(stderr, "Sonitap: sound pack work failed: %s\n", display_text(e.what(), 200).c_str());
    }
    busy_ = false;
  });
  return true;
}

void PackLibrary::wait_idle() {
  while (busy_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::unique_lock lock(lister_mutex_);
  if (lister_.joinable()) lister_wake_.wait(lock, [this] { return (!relist_ && !updating_) || stop_; });
}

bool PackLibrary::import_chosen(shell::App& app, shell::Window& parent) {
  if (!chooser_ || busy_) return false;
  chooser_(parent, [this, &app](std::optional<std::string> path) {
    if (path) import_path(app, *path);
  });
  return true;
}

bool PackLibrary::import_path(shell::App& app, const std::string& chosen, std::string notice) {
  std::filesystem::path path(chosen);
  if (path.filename() == "config.json") path = path.parent_path();
  return run_alone([this, &app, path, notice = std::move(notice)] { import_now(app, path, notice); });
}

void PackLibrary::import_dropped(shell::App& app, const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  const auto shown = [](const std::string& path) {
    return display_text(std::filesystem::path(path).filename().string());
  };
  const std::size_t others = paths.size() - 1;
  std::string notice;
  if (others > 0)
    notice = "One pack at a time: " + shown(paths.front()) + " is imported, " + std::to_string(others) +
             (others == 1 ? " other file was not" : " other files were not");
  if (import_path(app, paths.front(), notice)) return;
  announce(app, listing_.json(), "notice",
           "A pack is being imported or exported: " + shown(paths.front()) +
               (others > 0 ? " and " + std::to_string(others) + " more were" : " was") +
               " not imported; drop again when it ends");
}

bool PackLibrary::import_made(shell::App& app, const std::filesystem::path& path,
                              const std::filesystem::path& staging) {
  return run_alone([this, &app, path, staging] {
    import_now(app, path, {});
    std::error_code ec;
    std::filesystem::remove_all(staging, ec);
  });
}

bool PackLibrary::cancel_import() {
  if (!busy_) return false;
  cancel_ = true;
  return true;
}

void PackLibrary::import_now(shell::App& app, const std::filesystem::path& path, const std::string& notice) {
  const std::string source = display_text(path.filename().string());
  int shown = -1;
  const auto progress = [&](int percent) {
    if (percent != shown) {
      shown = percent;
      app.emit(kPackImportProgressEvent, nlohmann::json{{"source", source}, {"percent", percent}}.dump());
    }
    return !cancel_;
  };
  progress(0);
  if (!notice.empty()) announce(app, listing_.json(), "notice", notice);
  std::variant<packs::InstalledPack, std::string> result;
  try {
    result = store_.import(path, progress);
  } catch (const std::bad_alloc&) {
    result = std::string("not enough memory");
  } catch (const std::exception& e) {
    result = display_text(e.what(), 200);
  }
  if (auto* error = std::get_if<std::string>(&result); error && *error == packs::kStopped) {
    announce(app, listed_now(), "cancelled", true);
  } else if (error) {
    announce(app, listed_now(), "error", "Pack not imported: " + *error);
  } else {
    const std::string id = "pack:" + packs::wire_folder_name(std::get<packs::InstalledPack>(result).folder);
    announce(app, listed_now(), "imported", id);
  }
}

std::optional<std::string> PackLibrary::remove(shell::App& app, std::string_view folder) {
  const auto real = real_folder(folder);
  if (!real || !store_.remove(*real)) return std::nullopt;
  listing_.forget(*real);
  std::string listed = listing_.json();
  {
    std::lock_guard lock(heard_mutex_);
    heard_ = listed;
  }
  announce(app, listed);
  return listed;
}

bool PackLibrary::export_chosen(shell::App& app, shell::Window& parent, std::string_view folder) {
  const auto real = real_folder(folder);
  if (!saver_ || !real || !listing_.usable(*real)) return false;
  saver_(parent, packs::wire_folder_name(*real) + ".zip",
         [this, &app, folder = std::string(folder)](std::optional<std::string> path) {
           if (path) export_to(app, folder, *path);
         });
  return true;
}

void PackLibrary::export_to(shell::App& app, std::string_view folder, const std::string& zip) {
  const auto real = real_folder(folder);
  if (!real || !listing_.usable(*real)) {
    announce(app, listing_.json(), "error", "Pack not exported: no installed pack " + display_text(folder));
  } else if (!run_alone([this, &app, folder = *real, zip] { export_now(app, folder, zip); })) {
    announce(app, listing_.json(), "notice",
             "A pack is being imported or exported: export again when it ends");
  }
}

void PackLibrary::export_now(shell::App& app, const std::string& folder, const std::string& zip) {
  const std::string source = display_text(std::filesystem::path(zip).filename().string());
  const auto progress = [&](int percent) {
    app.emit(kPackImportProgressEvent,
             nlohmann::json{{"source", source}, {"percent", percent}, {"exporting", true}}.dump());
    return !cancel_;
  };
  progress(0);
  std::optional<std::string> error;
  try {
    error = packs::export_zip(store_.root() / folder, packs::wire_folder_name(folder), zip, progress);
  } catch (const std::exception& e) {
    error = display_text(e.what(), 200);
  }
  const std::string listed = listing_.json();
  if (error && *error == packs::kExportStopped) {
    announce(app, listed, "cancelled", true);
  } else if (error) {
    announce(app, listed, "error", "Pack not exported: " + *error);
  } else {
    announce(app, listed, "exported", display_text(zip, 200));
  }
}

std::optional<std::vector<std::uint8_t>> PackLibrary::read(std::string_view request_path) const {
  if (!serves(request_path)) return std::nullopt;
  const std::string_view rest = request_path.substr(kServedPrefix.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto folder = percent_decoded(rest.substr(0, slash), /*strict=*/true);
  const auto file = percent_decoded(rest.substr(slash + 1), /*strict=*/true);
  if (!folder || !file) return std::nullopt;
  const auto real = real_folder(*folder);
  // A pack over its budgets, or not checked yet, is never decoded.
  if (!real || !listing_.usable(*real)) return std::nullopt;
  const auto path = store_.file(*real, *file);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::file_size(*path, ec) > packs::kMaxFileBytes || ec) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sonitap
