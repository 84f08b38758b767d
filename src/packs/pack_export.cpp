#include "packs/pack_export.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include "text/display_text.hpp"
#include "packs/pack_folder.hpp"
#include "packs/pack_limits.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// A file of the pack and its size when the export began.
struct PackFile {
  std::string name;
  fs::path path;
  std::uintmax_t size = 0;
};

// A new file beside `zip` to write it into: "<zip>.part", or another name when that one
// exists (a link placed there is never opened). Its path, and the open file.
std::optional<std::pair<fs::path, int>> create_partial(const fs::path& zip) {
  std::random_device random;
  for (int attempt = 0; attempt < 8; ++attempt) {
    const fs::path path = zip.string() + ".part" + (attempt == 0 ? "" : "-" + std::to_string(random()));
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd >= 0) return std::pair{path, fd};
    if (errno != EEXIST) return std::nullopt;
  }
  return std::nullopt;
}

std::optional<std::string> write_entry(archive* a, const std::string& name, const PackFile& file,
                                       const std::function<bool(std::size_t)>& wrote) {
  // Opened without following a link; a file that changed since into anything but a regular
  // file is refused, and one that grew is cut to the size counted.
  Fd in{::open(file.path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK)};
  struct stat info {};
  if (in.fd < 0 || ::fstat(in.fd, &info) != 0 || !S_ISREG(info.st_mode)) return "cannot read " + display_text(file.name);
  const std::uintmax_t size = std::min(std::uintmax_t(info.st_size), file.size);
  std::unique_ptr<archive_entry, decltype(&archive_entry_free)> entry(archive_entry_new(), archive_entry_free);
  archive_entry_set_pathname(entry.get(), name.c_str());
  archive_entry_set_filetype(entry.get(), AE_IFREG);
  archive_entry_set_perm(entry.get(), 0644);
  archive_entry_set_size(entry.get(), la_int64_t(size));
  if (archive_write_header(a, entry.get()) != ARCHIVE_OK) return std::string();
  std::array<char, 64 * 1024> chunk;
  for (std::uintmax_t left = size; left > 0;) {
    const ssize_t got = ::read(in.fd, chunk.data(), std::min<std::uintmax_t>(chunk.size(), left));
    if (got <= 0) return "cannot read " + display_text(file.name);
    if (archive_write_data(a, chunk.data(), std::size_t(got)) != got) return std::string();
    left -= std::uintmax_t(got);
    if (!wrote(std::size_t(got))) return std::string(kExportStopped);
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> export_zip(const fs::path& pack_folder, const std::string& top_folder, const fs::path& zip,
                                      const ExportWatcher& watch) {
  const std::string cannot_write = "cannot write " + display_text(zip.string(), 200);
  auto config = read_pack_config(pack_folder);
  if (auto* error = std::get_if<std::string>(&config)) return *error;

  // config.json, the files it plays and its icon; the same pack always gives the same .zip.
  std::set<std::string> names{"config.json"};
  for (std::string& file : std::get<PackConfig>(config).files()) names.insert(std::move(file));
  if (const std::string& icon = std::get<PackConfig>(config).icon; !icon.empty()) names.insert(icon);
  std::vector<PackFile> files;
  std::uintmax_t total = 0;
  for (const std::string& name : names) {
    const auto path = pack_file(pack_folder, name);
    if (!path) continue;  // missing: the pack notes it, and plays without it
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(*path, ec);
    if (ec) return "cannot read " + display_text(name);
    if (size > kMaxFileBytes) return display_text(name) + " is larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
    total += size;
    if (total > kMaxPackBytes)
      return "the pack's files come to more than " + std::to_string(kMaxPackBytes >> 20) + " MB";
    files.push_back({name, *path, size});
  }

  const auto partial = create_partial(zip);
  if (!partial) return cannot_write;
  const fs::path& partial_path = partial->first;
  Fd out{partial->second};
  std::unique_ptr<archive, ArchiveCloser> a(archive_write_new());
  archive_write_set_format_zip(a.get());
  std::optional<std::string> error;
  if (archive_write_open_fd(a.get(), out.fd) != ARCHIVE_OK) error = std::string();
  std::uintmax_t written = 0;
  int shown = -1;
  const auto wrote = [&](std::size_t bytes) {
    written += bytes;
    const int percent = int(100 * written / std::max<std::uintmax_t>(total, 1));
    if (percent == shown || !watch) return true;
    shown = percent;
    return watch(std::min(percent, 99));  // 100 once it is in place
  };
  for (const PackFile& file : files) {
    if (error) break;
    error = write_entry(a.get(), top_folder + "/" + file.name, file, wrote);
  }
  if (!error && archive_write_close(a.get()) != ARCHIVE_OK) error = std::string();
  a.reset();
  if (!error && ::fsync(out.fd) != 0) error = std::string();
  std::error_code ec;
  if (!error) {
    fs::rename(partial_path, zip, ec);
    if (ec) error = std::string();
  }
  if (error) {
    fs::remove(partial_path, ec);
    return error->empty() ? cannot_write : *error;
  }
  if (watch) watch(100);
  return std::nullopt;
}

}  // namespace sonitap::packs
