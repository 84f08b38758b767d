#include "packs/pack_export.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <vector>

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

struct ArchiveCloser {
  void operator()(archive* a) const { archive_write_free(a); }
};

bool write_entry(archive* a, const fs::path& file, const std::string& name) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  if (ec) return false;
  archive_entry* entry = archive_entry_new();
  archive_entry_set_pathname(entry, name.c_str());
  archive_entry_set_filetype(entry, AE_IFREG);
  archive_entry_set_perm(entry, 0644);
  archive_entry_set_size(entry, la_int64_t(size));
  bool ok = archive_write_header(a, entry) == ARCHIVE_OK;
  archive_entry_free(entry);
  std::vector<char> chunk(64 * 1024);
  while (ok && in) {
    in.read(chunk.data(), std::streamsize(chunk.size()));
    const auto got = in.gcount();
    if (got > 0) ok = archive_write_data(a, chunk.data(), std::size_t(got)) == got;
  }
  return ok;
}

}  // namespace

std::optional<std::string> export_zip(const fs::path& pack_folder, const std::string& top_folder, const fs::path& zip) {
  // Written beside the target first, so a failure leaves no half file behind.
  const fs::path partial = zip.string() + ".part";
  std::unique_ptr<archive, ArchiveCloser> a(archive_write_new());
  archive_write_set_format_zip(a.get());
  if (archive_write_open_filename(a.get(), partial.c_str()) != ARCHIVE_OK) return "cannot write " + zip.string();

  std::error_code ec;
  bool ok = true;
  std::vector<fs::path> files;
  for (fs::recursive_directory_iterator it(pack_folder, ec), end; ok && !ec && it != end; it.increment(ec))
    if (it->is_regular_file(ec) && !it->is_symlink(ec)) files.push_back(it->path());
  std::sort(files.begin(), files.end());  // the same pack always gives the same .zip
  for (const fs::path& file : files)
    ok = ok && write_entry(a.get(), file, top_folder + "/" + file.lexically_relative(pack_folder).generic_string());
  ok = ok && !ec && archive_write_close(a.get()) == ARCHIVE_OK;
  a.reset();
  if (ok) fs::rename(partial, zip, ec);
  if (!ok || ec) {
    fs::remove(partial, ec);
    return "cannot write " + zip.string();
  }
  return std::nullopt;
}

}  // namespace sonitap::packs
