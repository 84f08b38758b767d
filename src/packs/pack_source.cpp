#include "packs/pack_source.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>

#include "text/display_text.hpp"
#include "packs/pack_config.hpp"
#include "packs/pack_limits.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

std::string megabytes(std::uintmax_t bytes) {
  return std::to_string(bytes / (1024 * 1024)) + " MB";
}

}  // namespace

std::optional<std::string> EntryList::add(std::string name, Kind kind, std::uintmax_t size) {
  const std::string shown = display_text(name);
  if (entries_.size() >= kMaxEntries)
    return what_ + " holds more than " + std::to_string(kMaxEntries) + " files and folders";
  if (!is_safe_file_name(name)) return "entry leaves the pack folder: " + shown;
  if (kind == Kind::Link) return what_ + " holds a link: " + shown;
  if (kind == Kind::Special) return what_ + " holds a special file: " + shown;
  if (std::count(name.begin(), name.end(), '/') > std::ptrdiff_t(kMaxNesting))
    return shown + " lies deeper than " + std::to_string(kMaxNesting) + " folders";
  if (kind == Kind::File && size > kMaxFileBytes)
    return shown + " is larger than " + megabytes(kMaxFileBytes);
  if (!names_.insert(name).second) {
    // A folder may be listed again by a .zip; a file twice, or a file and a folder, may not.
    const auto same = std::find_if(entries_.begin(), entries_.end(),
                                   [&](const auto& e) { return e.name == name; });
    if (kind == Kind::Directory && same->directory) return std::nullopt;
    return what_ + " holds " + shown + " twice";
  }
  entries_.push_back({std::move(name), kind == Kind::Directory, size});
  return std::nullopt;
}

std::variant<SourceEntries, std::string> list_folder(const fs::path& folder) {
  EntryList list("the pack");
  std::error_code ec;
  fs::recursive_directory_iterator it(folder, fs::directory_options::none, ec), end;
  if (ec) return std::string("cannot read the pack folder");
  for (; it != end; it.increment(ec)) {
    if (ec) return std::string("cannot read the pack folder");
    const fs::file_status status = it->symlink_status(ec);
    const auto kind = fs::is_symlink(status)        ? EntryList::Kind::Link
                      : fs::is_directory(status)    ? EntryList::Kind::Directory
                      : fs::is_regular_file(status) ? EntryList::Kind::File
                                                    : EntryList::Kind::Special;
    const std::uintmax_t size = kind == EntryList::Kind::File ? it->file_size(ec) : 0;
    if (ec) return "cannot read " + display_text(it->path().lexically_relative(folder).string());
    if (auto error = list.add(it->path().lexically_relative(folder).generic_string(), kind, size))
      return *error;
  }
  return list.take();
}

std::optional<std::string> write_new_file(const fs::path& path, const std::string& shown,
                                          const BlockReader& read, const std::string& unreadable,
                                          const CopyWatcher& watch) {
  std::error_code ec;
  fs::create_directories(path.parent_path(), ec);
  Fd out{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (ec || out.fd < 0) return "cannot write " + shown;
  std::uintmax_t total = 0;
  for (;;) {
    const auto block = read();
    if (!block) return unreadable;
    if (block->empty()) return std::nullopt;
    total += block->size();
    if (total > kMaxFileBytes) return shown + " is larger than " + megabytes(kMaxFileBytes);
    if (!watch(block->size())) return std::string(kStopped);
    for (std::string_view rest = *block; !rest.empty();) {
      const ssize_t n = ::write(out.fd, rest.data(), rest.size());
      if (n <= 0) return "cannot write " + shown;
      rest.remove_prefix(static_cast<std::size_t>(n));
    }
  }
}

std::optional<std::string> copy_folder_files(const fs::path& folder,
                                             const std::set<std::string>& wanted,
                                             const fs::path& target, const CopyWatcher& watch) {
  std::array<char, 64 * 1024> buffer;
  for (const std::string& name : wanted) {
    const std::string shown = display_text(name);
    // Opened without following a link at the end; the listing refused links on the way.
    Fd in{::open((folder / name).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
    struct stat info {};
    if (in.fd < 0 || ::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode))
      return "cannot read " + shown;
    const BlockReader read = [&]() -> std::optional<std::string_view> {
      const ssize_t n = ::read(in.fd, buffer.data(), buffer.size());
      if (n < 0) return std::nullopt;
      return std::string_view(buffer.data(), static_cast<std::size_t>(n));
    };
    if (auto error = write_new_file(target / name, shown, read, "cannot read " + shown, watch))
      return error;
  }
  return std::nullopt;
}

}  // namespace sonitap::packs
