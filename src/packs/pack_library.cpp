#include "packs/pack_library.hpp"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "text/display_text.hpp"
#include "packs/pack_export.hpp"
#include "packs/pack_folder.hpp"
#include "percent_escapes.hpp"

namespace sonitap {
namespace {

// The payload of kPacksChangedEvent; outside text in it is already made safe to show.
std::string changed_payload(const std::string& packs, std::string_view field, nlohmann::json value) {
  nlohmann::json payload = nlohmann::json::object();
  payload["packs"] = nlohmann::json::parse(packs);
  if (!field.empty()) payload[std::string(field)] = std::move(value);
  return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

PackLibrary::~PackLibrary() {
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
}

std::string PackLibrary::list_json() const {
  std::vector<packs::BrokenPack> broken;
  auto usable = store_.list(&broken);
  return packs::packs_json(usable, broken);
}

std::string PackLibrary::listed_now() {
  std::string listed = list_json();
  std::lock_guard lock(listed_mutex_);
  last_listed_ = listed;
  return listed;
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

void PackLibrary::start() {
  run_alone([this] { store_.remove_staging(); });
}

void PackLibrary::wait_idle() {
  while (busy_) std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

bool PackLibrary::import_chosen(shell::App& app, shell::Window& parent) {
  if (!chooser_ || busy_) return false;
  chooser_(parent, [this, &app](std::optional<std::string> path) {
    if (path) import_path(app, *path);
  });
  return true;
}

bool PackLibrary::import_path(shell::App& app, const std::string& chosen) {
  std::filesystem::path path(chosen);
  if (path.filename() == "config.json") path = path.parent_path();
  return run_alone([this, &app, path] { import_now(app, path); });
}

bool PackLibrary::cancel_import() {
  if (!busy_) return false;
  cancel_ = true;
  return true;
}

void PackLibrary::import_now(shell::App& app, const std::filesystem::path& path) {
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
  std::variant<packs::InstalledPack, std::string> result;
  try {
    result = store_.import(path, progress);
  } catch (const std::bad_alloc&) {
    result = std::string("not enough memory");
  } catch (const std::exception& e) {
    result = display_text(e.what(), 200);
  }
  if (auto* error = std::get_if<std::string>(&result); error && *error == packs::kStopped) {
    app.emit(kPacksChangedEvent, changed_payload(listed_now(), "cancelled", true));
  } else if (error) {
    app.emit(kPacksChangedEvent, changed_payload(listed_now(), "error", "Pack not imported: " + *error));
  } else {
    const std::string id = "pack:" + std::get<packs::InstalledPack>(result).folder;
    app.emit(kPacksChangedEvent, changed_payload(listed_now(), "imported", id));
  }
}

bool PackLibrary::remove(shell::App& app, std::string_view folder) {
  if (!store_.remove(folder)) return false;
  app.emit(kPacksChangedEvent, changed_payload(listed_now(), "", nullptr));
  return true;
}

bool PackLibrary::export_chosen(shell::App& app, shell::Window& parent, std::string_view folder) {
  if (!saver_ || !store_.file(folder, "config.json")) return false;
  saver_(parent, std::string(folder) + ".zip", [this, &app, folder = std::string(folder)](std::optional<std::string> path) {
    if (path) export_to(app, folder, *path);
  });
  return true;
}

void PackLibrary::export_to(shell::App& app, std::string_view folder, const std::string& zip) {
  std::optional<std::string> error = "no installed pack " + display_text(folder);
  if (store_.file(folder, "config.json")) error = packs::export_zip(store_.root() / folder, std::string(folder), zip);
  app.emit(kPacksChangedEvent, error ? changed_payload(listed_now(), "error", "Pack not exported: " + *error)
                                     : changed_payload(listed_now(), "exported", display_text(zip, 200)));
}

void PackLibrary::refresh(shell::App& app) {
  const std::string listed = list_json();
  {
    std::lock_guard lock(listed_mutex_);
    if (listed == last_listed_) return;
    last_listed_ = listed;
  }
  app.emit(kPacksChangedEvent, changed_payload(listed, "", nullptr));
}

std::optional<std::vector<std::uint8_t>> PackLibrary::read(std::string_view request_path) const {
  if (!serves(request_path)) return std::nullopt;
  const std::string_view rest = request_path.substr(kServedPrefix.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto folder = percent_decoded(rest.substr(0, slash), /*strict=*/true);
  const auto file = percent_decoded(rest.substr(slash + 1), /*strict=*/true);
  if (!folder || !file) return std::nullopt;
  const auto path = store_.file(*folder, *file);
  if (!path) return std::nullopt;
  std::error_code ec;
  if (std::filesystem::file_size(*path, ec) > packs::kMaxFileBytes || ec) return std::nullopt;
  std::ifstream in(*path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace sonitap
