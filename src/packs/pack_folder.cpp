#include "packs/pack_folder.hpp"

#include <fstream>
#include <iterator>

#include "audio/decode.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

constexpr std::uintmax_t kMaxConfigBytes = 1u * 1024 * 1024;
constexpr double kSampleRate = 44100;

std::optional<std::vector<std::uint8_t>> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

std::optional<fs::path> pack_file(const fs::path& folder, std::string_view name) {
  if (!is_safe_file_name(name)) return std::nullopt;
  std::error_code ec;
  fs::path path = folder;
  for (const auto& part : fs::path(name)) {
    path /= part;
    if (fs::is_symlink(fs::symlink_status(path, ec))) return std::nullopt;
  }
  if (!fs::is_regular_file(fs::symlink_status(path, ec))) return std::nullopt;
  return path;
}

std::variant<PackConfig, std::string> check_pack_folder(const fs::path& folder, Check depth) {
  const auto config_path = pack_file(folder, "config.json");
  if (!config_path) return std::string("no config.json in the pack folder");
  std::error_code ec;
  if (fs::file_size(*config_path, ec) > kMaxConfigBytes || ec) return std::string("config.json is too large");
  const auto text = read_bytes(*config_path);
  if (!text) return std::string("config.json cannot be read");
  auto parsed = parse_pack_config(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  PackConfig pack = std::get<PackConfig>(std::move(parsed));

  for (const std::string& name : pack.files()) {
    const auto path = pack_file(folder, name);
    if (!path) return "missing file or a link: " + name;
    const std::uintmax_t size = fs::file_size(*path, ec);
    if (ec) return "cannot read " + name;
    if (size > kMaxFileBytes) return name + " is larger than 50 MB";
    if (depth == Check::Light) continue;

    const auto bytes = read_bytes(*path);
    if (!bytes) return "cannot read " + name;
    const auto decoded = audio::decode_audio(*bytes, kSampleRate);
    if (const auto* error = std::get_if<std::string>(&decoded)) return "cannot decode " + name + ": " + *error;
    if (pack.multi) continue;
    // Sliced files: every slice must start inside the file; its end is clipped by the player.
    if (name != pack.sound && name != pack.soundup) continue;
    const double length_ms = std::get<audio::AudioBuffer>(decoded).duration() * 1000.0;
    for (const KeySound& key : pack.keys) {
      if (key.duration_ms > 0 && key.start_ms >= length_ms)
        return "the slice of key " + std::to_string(key.key.pack_code) + " starts after the end of " + name;
    }
  }
  return pack;
}

}  // namespace sonitap::packs
