#include "packs/pack_archive.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <memory>

#include "packs/pack_config.hpp"
#include "packs/pack_folder.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};

struct Fd {
  int fd;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Writes the entry's data to a new file, refusing to pass 50 MB whatever the header says.
std::optional<std::string> write_entry(archive* a, const fs::path& path, const std::string& name) {
  Fd out{::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644)};
  if (out.fd < 0) return "cannot write " + name;
  std::uintmax_t total = 0;
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0;
  for (;;) {
    const int rc = archive_read_data_block(a, &block, &size, &offset);
    if (rc == ARCHIVE_EOF) return std::nullopt;
    if (rc != ARCHIVE_OK) return "damaged entry in the .zip: " + name;
    total += size;
    if (total > kMaxFileBytes) return name + " is larger than 50 MB";
    // Sparse offsets are not expected in a zip; data is written in order.
    const char* p = static_cast<const char*>(block);
    while (size > 0) {
      const ssize_t n = ::write(out.fd, p, size);
      if (n <= 0) return "cannot write " + name;
      p += n;
      size -= static_cast<size_t>(n);
    }
  }
}

}  // namespace

std::optional<std::string> unpack_zip(const fs::path& zip, const fs::path& target) {
  std::unique_ptr<archive, ReadDeleter> a(archive_read_new());
  archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), zip.c_str(), 64 * 1024) != ARCHIVE_OK)
    return std::string("not a readable .zip file");

  std::size_t entries = 0;
  for (;;) {
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return std::string("damaged .zip file");
    if (++entries > kMaxArchiveEntries) return std::string("the .zip has too many entries");

    const char* raw = archive_entry_pathname(entry);
    std::string name = raw ? raw : "";
    const auto type = archive_entry_filetype(entry);
    const bool directory = type == AE_IFDIR;
    if (directory && !name.empty() && name.back() == '/') name.pop_back();
    if (!is_safe_file_name(name)) return "entry leaves the pack folder: " + name;
    if (archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK)
      return "the .zip holds a link: " + name;
    if (!directory && type != AE_IFREG) return "the .zip holds a special file: " + name;
    if (archive_entry_size_is_set(entry) && archive_entry_size(entry) > la_int64_t(kMaxFileBytes))
      return name + " is larger than 50 MB";

    const fs::path path = target / name;
    std::error_code ec;
    if (directory) {
      fs::create_directories(path, ec);
      if (ec) return "cannot write " + name;
      continue;
    }
    fs::create_directories(path.parent_path(), ec);
    if (ec) return "cannot write " + name;
    if (auto error = write_entry(a.get(), path, name)) return error;
  }
  return std::nullopt;
}

}  // namespace sonitap::packs
