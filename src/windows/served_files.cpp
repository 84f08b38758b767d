#include "windows/served_files.hpp"

#include <fstream>

namespace sonitap::windows {

namespace {

// One plain name: not empty, not "." or "..", nothing a path could read as a separator,
// a drive or a stream.
bool plain_name(std::string_view part) {
  if (part.empty() || part == "." || part == "..") return false;
  for (const unsigned char c : part)
    if (c < 0x20 || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' || c == '|')
      return false;
  return true;
}

}  // namespace

std::optional<std::filesystem::path> served_file(const ServedFolders& folders, std::string_view path) {
  const std::filesystem::path* root = nullptr;
  if (path.starts_with("/sounds/")) {
    root = &folders.sounds;
    path.remove_prefix(8);
  } else if (path.starts_with("/packs/")) {
    root = &folders.packs;
    path.remove_prefix(7);
  } else {
    return std::nullopt;
  }
  std::filesystem::path file = *root;
  while (!path.empty()) {
    const std::size_t end = path.find('/');
    const std::string_view part = path.substr(0, end);
    if (!plain_name(part)) return std::nullopt;
    file /= std::filesystem::path(std::u8string(part.begin(), part.end()));
    path.remove_prefix(end == std::string_view::npos ? path.size() : end + 1);
  }
  std::error_code error;
  if (file == *root || !std::filesystem::is_regular_file(file, error)) return std::nullopt;
  return file;
}

std::optional<std::vector<std::uint8_t>> read_served_file(const ServedFolders& folders, std::string_view path,
                                                          std::uintmax_t max_bytes) {
  const auto file = served_file(folders, path);
  if (!file) return std::nullopt;
  std::error_code error;
  const auto size = std::filesystem::file_size(*file, error);
  if (error || size > max_bytes) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
  if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()))) return std::nullopt;
  return bytes;
}

}  // namespace sonitap::windows
