#include "pack_library.hpp"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>

#include "packs/pack_export.hpp"
#include "packs/pack_folder.hpp"

namespace sonitap {
namespace {

constexpr std::string_view kPrefix = "/packs/";

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent escapes decoded; nothing when one is malformed.
std::optional<std::string> unescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out.push_back(static_cast<char>(hi * 16 + lo));
    i += 2;
  }
  return out;
}

}  // namespace

std::string PackLibrary::changed_payload(std::string_view field, const std::string& value) {
  last_listed_ = list_json();
  nlohmann::json payload = nlohmann::json::object();
  payload["packs"] = nlohmann::json::parse(last_listed_);
  if (!field.empty()) payload[std::string(field)] = value;
  return payload.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string PackLibrary::list_json() const {
  std::vector<packs::BrokenPack> broken;
  auto usable = store_.list(&broken);
  return packs::packs_json(usable, broken);
}

bool PackLibrary::import_chosen(shell::App& app, shell::Window& parent) {
  if (!chooser_) return false;
  chooser_(parent, [this, &app](std::optional<std::string> path) {
    if (path) import_path(app, *path);
  });
  return true;
}

void PackLibrary::import_path(shell::App& app, const std::string& chosen) {
  std::filesystem::path path(chosen);
  if (path.filename() == "config.json") path = path.parent_path();
  auto result = store_.import(path);
  if (auto* error = std::get_if<std::string>(&result)) {
    app.emit(kPacksChangedEvent, changed_payload("error", "Pack not imported: " + *error));
    return;
  }
  app.emit(kPacksChangedEvent,
           changed_payload("imported", "pack:" + std::get<packs::InstalledPack>(result).folder));
}

bool PackLibrary::remove(shell::App& app, std::string_view folder) {
  if (!store_.remove(folder)) return false;
  app.emit(kPacksChangedEvent, changed_payload("", ""));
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
  std::optional<std::string> error = std::string("no installed pack ") + std::string(folder);
  if (store_.file(folder, "config.json")) error = packs::export_zip(store_.root() / folder, std::string(folder), zip);
  app.emit(kPacksChangedEvent, error ? changed_payload("error", "Pack not exported: " + *error)
                                     : changed_payload("exported", zip));
}

void PackLibrary::refresh(shell::App& app) {
  if (list_json() == last_listed_) return;
  app.emit(kPacksChangedEvent, changed_payload("", ""));
}

std::optional<std::vector<std::uint8_t>> PackLibrary::read(std::string_view request_path) const {
  if (!request_path.starts_with(kPrefix)) return std::nullopt;
  const std::string_view rest = request_path.substr(kPrefix.size());
  const std::size_t slash = rest.find('/');
  if (slash == std::string_view::npos) return std::nullopt;
  const auto folder = unescape(rest.substr(0, slash));
  const auto file = unescape(rest.substr(slash + 1));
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
