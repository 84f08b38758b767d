#include "packs/pack_config.hpp"

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "text/display_text.hpp"

namespace sonitap::packs {
namespace {

// Calls `f` on every sound of the pack, const or not.
template <typename Pack, typename F>
void for_each_sound(Pack& pack, F f) {
  f(pack.press);
  f(pack.release);
  for (auto& key : pack.keys) {
    if (key.press) f(*key.press);
    if (key.release) f(*key.release);
  }
  for (auto& entry : pack.mouse) f(entry.second);
  for (auto& entry : pack.mouse_release) f(entry.second);
}

std::optional<std::uint32_t> number(std::string_view digits) {
  std::uint32_t value = 0;
  const auto [ptr, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  if (ec != std::errc{} || ptr != digits.data() + digits.size() || digits.empty()) return std::nullopt;
  return value;
}

}  // namespace

std::vector<std::string> PackConfig::files() const {
  std::vector<std::string> out;
  std::unordered_set<std::string_view> seen;
  auto add = [&](const Sound& sound) {
    for (const Clip& clip : sound)
      if (seen.insert(clip.file).second) out.push_back(clip.file);
  };
  for_each_sound(*this, add);
  return out;
}

void PackConfig::drop_file(std::string_view file) {
  if (file.empty()) return;
  for_each_sound(*this, [file](Sound& sound) {
    std::erase_if(sound, [file](const Clip& clip) { return clip.file == file; });
  });
}

bool PackConfig::playable() const {
  bool any = !press.empty() || !release.empty();
  for (const KeySound& key : keys) any = any || (key.press && !key.press->empty());
  for (const auto& [kind, sound] : mouse) any = any || !sound.empty();
  return any;
}

bool is_safe_file_name(std::string_view name) {
  if (name.empty() || name.size() > 255 || name.front() == '/' || name.find('\\') != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    return false;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t slash = std::min(name.find('/', start), name.size());
    const std::string_view part = name.substr(start, slash - start);
    if (part.empty() || part == "." || part == "..") return false;
    start = slash + 1;
  }
  return true;
}

std::variant<std::vector<std::string>, std::string> expand_variants(std::string_view name) {
  auto safe = [&](std::vector<std::string> names) -> std::variant<std::vector<std::string>, std::string> {
    for (const std::string& n : names)
      if (!is_safe_file_name(n)) return "file name leaves the pack folder: " + display_text(name);
    return names;
  };
  const std::size_t open = name.find('{');
  const std::size_t dash = name.find('-', open);
  const std::size_t close = name.find('}', open);
  if (open == std::string_view::npos || dash == std::string_view::npos || close == std::string_view::npos ||
      dash > close)
    return safe({std::string(name)});
  const std::string_view first_text = name.substr(open + 1, dash - open - 1);
  const std::string_view last_text = name.substr(dash + 1, close - dash - 1);
  auto digits = [](std::string_view t) {
    return !t.empty() && std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; });
  };
  // Braces around anything but a range are part of the name.
  if (!digits(first_text) || !digits(last_text)) return safe({std::string(name)});
  const auto first = number(first_text);
  const auto last = number(last_text);
  if (first && last && *last < *first) return std::string(name) + ": the range runs backwards";
  if (!first || !last || *last - *first >= kMaxVariants)
    return std::string(name) + ": a range may name at most " + std::to_string(kMaxVariants) + " files";
  if (name.find('{', close) != std::string_view::npos) return std::string(name) + ": one range per file name";

  const std::size_t width = first_text.size() > 1 && first_text.front() == '0' ? first_text.size() : 0;
  std::vector<std::string> names;
  for (std::uint32_t n = *first; n <= *last; ++n) {
    std::string digits = std::to_string(n);
    if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
    names.push_back(std::string(name.substr(0, open)) + digits + std::string(name.substr(close + 1)));
  }
  return safe(std::move(names));
}

}  // namespace sonitap::packs
