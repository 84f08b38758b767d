#include "packs/pack_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "packs/display_text.hpp"

namespace sonitap::packs {
namespace fs = std::filesystem;
namespace {

struct ReadDeleter {
  void operator()(archive* a) const { archive_read_free(a); }
};
using Archive = std::unique_ptr<archive, ReadDeleter>;

Archive open_zip(const fs::path& zip) {
  Archive a(archive_read_new());
  archive_read_support_format_zip(a.get());
  if (archive_read_open_filename(a.get(), zip.c_str(), 64 * 1024) != ARCHIVE_OK) return nullptr;
  return a;
}

// The entry's name without a folder's trailing "/".
std::string entry_name(archive_entry* entry) {
  const char* raw = archive_entry_pathname(entry);
  std::string name = raw ? raw : "";
  if (archive_entry_filetype(entry) == AE_IFDIR && !name.empty() && name.back() == '/') name.pop_back();
  return name;
}

}  // namespace

std::variant<SourceEntries, std::string> list_zip(const fs::path& zip) {
  Archive a = open_zip(zip);
  if (!a) return std::string("not a readable .zip file");
  EntryList list("the .zip");
  for (;;) {
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return std::string("damaged .zip file");
    const auto type = archive_entry_filetype(entry);
    const auto kind = archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK
                          ? EntryList::Kind::Link
                      : type == AE_IFDIR ? EntryList::Kind::Directory
                      : type == AE_IFREG ? EntryList::Kind::File
                                         : EntryList::Kind::Special;
    // The size the directory declares; unpacking holds every file to it and to the limits.
    const std::uintmax_t size = archive_entry_size_is_set(entry) && archive_entry_size(entry) > 0
                                    ? std::uintmax_t(archive_entry_size(entry))
                                    : 0;
    if (auto error = list.add(entry_name(entry), kind, size)) return *error;
  }
  return list.take();
}

std::optional<std::string> unpack_zip_files(const fs::path& zip, const std::set<std::string>& wanted,
                                            const fs::path& target, const CopyWatcher& watch) {
  Archive a = open_zip(zip);
  if (!a) return std::string("not a readable .zip file");
  std::size_t left = wanted.size();
  while (left > 0) {
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return std::string("damaged .zip file");
    const std::string name = entry_name(entry);
    if (archive_entry_filetype(entry) != AE_IFREG || !wanted.contains(name)) continue;
    const std::string shown = display_text(name);
    const BlockReader read = [&]() -> std::optional<std::string_view> {
      const void* block = nullptr;
      size_t size = 0;
      la_int64_t offset = 0;
      // An empty block means the end to the writer, so empty blocks inside are skipped.
      for (;;) {
        const int status = archive_read_data_block(a.get(), &block, &size, &offset);
        if (status == ARCHIVE_EOF) return std::string_view();
        if (status != ARCHIVE_OK) return std::nullopt;
        // Sparse offsets are not expected in a zip; data is written in order.
        if (size > 0) return std::string_view(static_cast<const char*>(block), size);
      }
    };
    if (auto error = write_new_file(target / name, shown, read, "damaged entry in the .zip: " + shown, watch))
      return error;
    --left;
  }
  return std::nullopt;
}

}  // namespace sonitap::packs
