#include "packs/pack_folder.hpp"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>

#include "audio/decode/decode.hpp"
#include "text/display_text.hpp"
#include "packs/pack_config_parser.hpp"
#include "packs/pack_source.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

constexpr std::uintmax_t kMaxConfigBytes = 1u * 1024 * 1024;
constexpr double kSampleRate = 44100;
constexpr std::string_view kPictureExtensions[] = {".png", ".jpg", ".jpeg", ".svg", ".webp", ".gif"};

std::optional<std::vector<std::uint8_t>> read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::string seconds(double s) { return std::to_string(std::lround(s)) + " s"; }


// A slice of `file` that starts after its end, named by its key.
std::optional<std::string> slice_past_end(const PackConfig& pack, const std::string& file, double length_ms) {
  auto past = [&](const Sound& sound) {
    return std::any_of(sound.begin(), sound.end(), [&](const Clip& clip) {
      return clip.file == file && clip.duration_ms > 0 && clip.start_ms >= length_ms;
    });
  };
  const std::string shown = display_text(file);
  for (const KeySound& key : pack.keys)
    if ((key.press && past(*key.press)) || (key.release && past(*key.release)))
      return "the slice of key " + key.web_code + " starts after the end of " + shown;
  for (const auto* mouse : {&pack.mouse, &pack.mouse_release})
    for (const auto& [kind, sound] : *mouse)
      if (past(sound)) return "the slice of mouse " + kind + " starts after the end of " + shown;
  return std::nullopt;
}

// The pack's icon is kept only when it is a picture the page can show.
void check_icon(const fs::path& folder, PackConfig& pack) {
  if (pack.icon.empty()) return;
  const std::string extension = fs::path(pack.icon).extension().string();
  const bool picture = std::any_of(std::begin(kPictureExtensions), std::end(kPictureExtensions),
                                   [&](std::string_view e) { return e == extension; });
  std::error_code ec;
  const auto path = pack_file(folder, pack.icon);
  if (!path) {
    pack.problems.push_back(display_text(pack.icon) + " is missing");
  } else if (!picture || fs::file_size(*path, ec) > kMaxIconBytes || ec) {
    pack.problems.push_back(display_text(pack.icon) +
                            " is not a picture of at most 1 MB (.png, .jpg, .svg, .webp, .gif)");
  } else {
    return;
  }
  pack.icon.clear();
}

}  // namespace

std::string too_many_bytes(std::uintmax_t bytes) {
  return "the pack's files come to " + std::to_string(bytes >> 20) + " MB, more than " +
         std::to_string(kMaxPackBytes >> 20) + " MB";
}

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

std::variant<PackConfig, std::string> read_pack_config(const fs::path& folder) {
  const auto config_path = pack_file(folder, "config.json");
  if (!config_path) return std::string("no config.json in the pack folder");
  std::error_code ec;
  if (fs::file_size(*config_path, ec) > kMaxConfigBytes || ec) return std::string("config.json is too large");
  const auto text = read_bytes(*config_path);
  if (!text) return std::string("config.json cannot be read");
  return parse_pack_config(std::string_view(reinterpret_cast<const char*>(text->data()), text->size()));
}

std::variant<PackConfig, std::string> check_pack_folder(const fs::path& folder, Check depth,
                                                        const CheckWatcher& watch) {
  auto parsed = read_pack_config(folder);
  if (auto* error = std::get_if<std::string>(&parsed)) return *error;
  PackConfig pack = std::get<PackConfig>(std::move(parsed));

  // A missing file is silence where it was, noted on the pack; the pack is refused only
  // when nothing of it could play.
  for (const std::string& name : pack.files()) {
    if (pack_file(folder, name)) continue;
    pack.problems.push_back(display_text(name) + " is missing");
    pack.drop_file(name);
  }
  if (!pack.playable()) {
    return pack.problems.empty() ? std::string("the pack gives no key a sound") : pack.problems.front();
  }
  check_icon(folder, pack);

  // First every file's size and header, whichever way the pack arrived: the sizes and the
  // lengths the headers declare count against the budgets before anything is decoded.
  const std::vector<std::string> files = pack.files();
  std::vector<fs::path> paths;
  std::vector<bool> length_known;
  double pack_seconds = 0;
  std::uintmax_t pack_bytes = 0;
  const auto over_budget = [&pack_seconds](const std::string& shown) -> std::optional<std::string> {
    if (pack_seconds <= kMaxPackAudioSeconds) return std::nullopt;
    return "the pack's audio lasts more than " + seconds(kMaxPackAudioSeconds) + " in all (at " + shown + ")";
  };
  std::error_code ec;
  for (const std::string& name : files) {
    const std::string shown = display_text(name);
    const auto path = pack_file(folder, name);
    if (!path) return "cannot read " + shown;
    const std::uintmax_t size = fs::file_size(*path, ec);
    if (ec) return "cannot read " + shown;
    if (size > kMaxFileBytes) return shown + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    pack_bytes += size;
    if (pack_bytes > kMaxPackBytes) return too_many_bytes(pack_bytes);
    paths.push_back(*path);
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string shown = display_text(files[i]);
    const auto bytes = read_bytes(paths[i]);
    if (!bytes) return "cannot read " + shown;
    const auto header = audio::read_audio_header(*bytes);
    if (const auto* error = std::get_if<std::string>(&header)) return "cannot decode " + shown + ": " + *error;
    const auto& h = std::get<audio::AudioHeader>(header);
    length_known.push_back(h.frames.has_value());
    if (h.frames) pack_seconds += double(*h.frames) / h.sample_rate;
    if (auto error = over_budget(shown)) return *error;
    if (!h.frames) continue;
    if (auto error = slice_past_end(pack, files[i], double(*h.frames) / h.sample_rate * 1000.0)) return *error;
  }
  if (depth == Check::Light) return pack;

  // Then each is decoded (within the per-file bound), and slices are kept inside their file.
  for (std::size_t i = 0; i < files.size(); ++i) {
    const std::string& name = files[i];
    const std::string shown = display_text(name);
    const auto bytes = read_bytes(paths[i]);
    if (!bytes) return "cannot read " + shown;
    const auto decoded = audio::decode_audio(*bytes, kSampleRate);
    if (const auto* error = std::get_if<std::string>(&decoded)) return "cannot decode " + shown + ": " + *error;
    const double length_s = std::get<audio::AudioBuffer>(decoded).duration();
    if (!length_known[i]) pack_seconds += length_s;
    if (auto error = over_budget(shown)) return *error;
    if (watch && !watch(i + 1, files.size())) return std::string(kStopped);
    // Every slice must start inside its file; its end is clipped by the player.
    if (auto error = slice_past_end(pack, name, length_s * 1000.0)) return *error;
  }
  return pack;
}

}  // namespace sonitap::packs
