#include "autostart.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "app_identity.hpp"
#include "project.hpp"

namespace sonitap::autostart {
namespace fs = std::filesystem;
namespace {

std::string reason(int error) { return std::strerror(error); }

std::string quoted(const fs::path& path) { return "\"" + path.string() + "\""; }

Outcome failed(bool turning_on, bool enabled_now, const std::string& why) {
  return {enabled_now, std::string("Could not turn ") + (turning_on ? "on" : "off") +
                           " Start with Desktop: " + why + "."};
}

// A desktop entry string value: every backslash doubled (line breaks never get this far).
std::string string_value(std::string_view text) {
  std::string escaped;
  for (const char c : text) {
    if (c == '\\') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

// The program's path as one Exec argument: quoted when it holds a reserved character, with
// the quoting escapes first and the string escapes of desktop entries on top.
std::optional<std::string> exec_argument(const std::string& path) {
  static constexpr std::string_view kReserved = " \t\"'\\><~|&;$*?#()`";
  static constexpr std::string_view kEscapedInQuotes = "\"`$\\";
  bool needs_quotes = false;
  for (const unsigned char c : path) {
    if (c < 0x20 || c == 0x7f) return std::nullopt;  // no line break or control character
    if (kReserved.find(static_cast<char>(c)) != std::string_view::npos) needs_quotes = true;
  }
  std::string argument;
  if (needs_quotes) argument += '"';
  for (const char c : path) {
    if (c == '%') {
      argument += "%%";
      continue;
    }
    if (needs_quotes && kEscapedInQuotes.find(c) != std::string_view::npos) argument += '\\';
    argument += c;
  }
  if (needs_quotes) argument += '"';
  return string_value(argument);
}

std::string trim(std::string_view text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(" \t\r");
  return std::string(text.substr(first, last - first + 1));
}

// Hidden=true in the [Desktop Entry] group means "as if the file were not there".
bool marked_hidden(std::istream& in) {
  std::string line;
  bool in_main_group = false;
  while (std::getline(in, line)) {
    const std::string text = trim(line);
    if (text.starts_with('[')) {
      in_main_group = text == "[Desktop Entry]";
      continue;
    }
    const auto equals = text.find('=');
    if (!in_main_group || equals == std::string::npos) continue;
    if (trim(std::string_view(text).substr(0, equals)) == "Hidden" &&
        trim(std::string_view(text).substr(equals + 1)) == "true")
      return true;
  }
  return false;
}

// Writes `text` to a new file in `folder` and renames it over `entry`, so a reader never
// sees half an entry. Returns the reason on failure.
std::optional<std::string> write_replacing(const fs::path& entry, const std::string& text) {
  std::string name = (entry.parent_path() / ".sonitap.desktop.XXXXXX").string();
  const int fd = ::mkstemp(name.data());
  if (fd < 0)
    return "cannot write in the folder " + quoted(entry.parent_path()) + " (" + reason(errno) + ")";
  const auto discard = [&](int error) {
    ::unlink(name.c_str());
    return reason(error);
  };
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t n = ::write(fd, text.data() + written, text.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      const int error = errno;
      ::close(fd);
      return "cannot write " + quoted(entry) + " (" + discard(error) + ")";
    }
    written += static_cast<std::size_t>(n);
  }
  if (::fchmod(fd, 0644) != 0 || ::close(fd) != 0)
    return "cannot write " + quoted(entry) + " (" + discard(errno) + ")";
  if (::rename(name.c_str(), entry.c_str()) != 0)
    return "cannot replace " + quoted(entry) + " (" + discard(errno) + ")";
  return std::nullopt;
}

// Why `folder` cannot be used when it is a link to nothing.
std::optional<std::string> dangling_link(const fs::path& folder) {
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(folder, ec)) || fs::exists(folder, ec)) return std::nullopt;
  return quoted(folder) + " is a link to " + quoted(fs::read_symlink(folder, ec)) + ", which does not exist";
}

}  // namespace

std::optional<fs::path> entry_path(const char* xdg_config_home, const char* home) {
  if (xdg_config_home && xdg_config_home[0] == '/')
    return fs::path(xdg_config_home) / "autostart" / kEntryName;
  if (home && home[0] == '/') return fs::path(home) / ".config" / "autostart" / kEntryName;
  return std::nullopt;
}

std::optional<fs::path> user_entry_path() {
  const char* home = std::getenv("HOME");
  std::string from_passwd;
  if (!home || home[0] != '/') {
    if (const passwd* user = ::getpwuid(::getuid()); user && user->pw_dir)
      home = (from_passwd = user->pw_dir).c_str();
  }
  return entry_path(std::getenv("XDG_CONFIG_HOME"), home);
}

std::optional<fs::path> running_program() {
  std::error_code ec;
  std::string path = fs::read_symlink("/proc/self/exe", ec).string();
  if (ec || path.empty()) return std::nullopt;
  // A program replaced on disk while running (a package upgrade) reads as "<path> (deleted)";
  // the new file at the same path is the one to start next time.
  constexpr std::string_view kDeleted = " (deleted)";
  if (path.ends_with(kDeleted)) path.resize(path.size() - kDeleted.size());
  return path;
}

std::string entry_text(const fs::path& program) {
  const auto exec = exec_argument(program.string());
  if (!exec || !program.is_absolute()) return {};
  std::ostringstream text;
  text << "[Desktop Entry]\n"
       << "Type=Application\n"
       << "Name=" << kProductName << "\n"
       << "Comment=" << kSummary << "\n"
       << "Exec=" << *exec << " --hidden\n"
       << "Icon=" << kIdentifier << "\n"
       << "Terminal=false\n"
       // Once the program is removed, the desktop skips the entry instead of failing to start it.
       << "TryExec=" << string_value(program.string()) << "\n"
       << "X-GNOME-Autostart-enabled=true\n";
  return text.str();
}

Outcome read(const fs::path& entry) {
  struct stat info {};
  if (::stat(entry.c_str(), &info) != 0) {
    const int error = errno;
    if (error == ENOENT) {
      if (auto why = dangling_link(entry.parent_path())) return {false, "The autostart folder " + *why + "."};
      return {false, std::nullopt};
    }
    if (error == ENOTDIR)
      return {false, "The autostart folder " + quoted(entry.parent_path()) +
                         " cannot be used: part of its path is a file, not a folder."};
    return {false, "Cannot read " + quoted(entry) + " (" + reason(error) + ")."};
  }
  if (!S_ISREG(info.st_mode))
    return {false, "The autostart entry " + quoted(entry) + " is not a file."};
  std::ifstream in(entry);
  if (!in) return {false, "Cannot read " + quoted(entry) + "."};
  return {!marked_hidden(in), std::nullopt};
}

Outcome enable(const fs::path& entry, const fs::path& program) {
  const std::string text = entry_text(program);
  if (text.empty())
    return failed(true, read(entry).enabled,
                  "the program's path " + quoted(program) + " cannot be written in an entry");

  const fs::path folder = entry.parent_path();
  std::error_code ec;
  fs::create_directories(folder, ec);
  if (ec || !fs::is_directory(folder)) {
    struct stat info {};
    const bool file_in_the_way = ::stat(folder.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
    if (auto why = dangling_link(folder)) return failed(true, false, *why);
    return failed(true, false,
                  file_in_the_way ? quoted(folder) + " is a file, not a folder"
                                  : "cannot create the folder " + quoted(folder) + " (" +
                                        (ec ? ec.message() : std::string("not a folder")) + ")");
  }
  if (auto why = write_replacing(entry, text)) return failed(true, read(entry).enabled, *why);
  return read(entry);
}

Outcome disable(const fs::path& entry) {
  if (::unlink(entry.c_str()) != 0 && errno != ENOENT && errno != ENOTDIR) {
    const int error = errno;
    return failed(false, read(entry).enabled,
                  "cannot remove " + quoted(entry) + " (" + reason(error) + ")");
  }
  return read(entry);
}

}  // namespace sonitap::autostart
