#include "packs/pack_archive.hpp"

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <memory>

#include "text/display_text.hpp"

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
  if (archive_entry_filetype(entry) == AE_IFDIR && !name.empty() && name.back() == '/')
    name.pop_back();
  return name;
}

std::uint64_t little_endian(std::string_view bytes, std::size_t at, int size) {
  std::uint64_t value = 0;
  for (int i = size - 1; i >= 0; --i)
    value = value << 8 | static_cast<unsigned char>(bytes[at + std::size_t(i)]);
  return value;
}

// `size` bytes of `in` from `offset`, or nothing.
std::optional<std::string> read_at(std::ifstream& in, std::uint64_t offset, std::uint64_t size) {
  std::string bytes(size, '\0');
  in.clear();
  in.seekg(std::streamoff(offset));
  if (!in.read(bytes.data(), std::streamsize(size))) return std::nullopt;
  return bytes;
}

// The first entry the .zip's central directory marks as a Unix FIFO, device or socket.
// libarchive hands those over as empty regular files, so the directory is read here; only
// its end record and the directory itself (at most as large as the entry limit allows).
std::optional<std::string> special_entry(const fs::path& zip) {
  constexpr std::uint64_t kMaxDirectory = 16u * 1024 * 1024;
  std::ifstream in(zip, std::ios::binary | std::ios::ate);
  const auto file_size = std::uint64_t(std::max<std::streamoff>(in.tellg(), 0));
  const std::uint64_t tail_size = std::min<std::uint64_t>(file_size, 65557 + 20);
  const auto tail = read_at(in, file_size - tail_size, tail_size);
  if (!tail) return std::nullopt;
  const std::size_t end = tail->rfind("PK\x05\x06");
  if (end == std::string::npos || end + 22 > tail->size())
    return std::nullopt;  // refused by the listing
  std::uint64_t offset = little_endian(*tail, end + 16, 4),
                size = little_endian(*tail, end + 12, 4);
  if (offset == 0xFFFFFFFF && end >= 20 &&
      tail->compare(end - 20, 4, "PK\x06\x07") == 0) {  // zip64
    const auto record = read_at(in, little_endian(*tail, end - 12, 8), 56);
    if (!record || record->compare(0, 4, "PK\x06\x06") != 0) return std::nullopt;
    size = little_endian(*record, 40, 8);
    offset = little_endian(*record, 48, 8);
  }
  if (size > kMaxDirectory || offset > file_size || size > file_size - offset) return std::nullopt;
  const auto directory = read_at(in, offset, size);
  if (!directory) return std::nullopt;
  const std::string_view bytes(*directory);
  for (std::size_t at = 0; at + 46 <= bytes.size() && bytes.substr(at, 4) == "PK\x01\x02";) {
    const auto name_length = little_endian(bytes, at + 28, 2);
    const auto skip =
        name_length + little_endian(bytes, at + 30, 2) + little_endian(bytes, at + 32, 2);
    const bool made_on_unix = little_endian(bytes, at + 4, 2) >> 8 == 3;
    const auto type = (little_endian(bytes, at + 38, 4) >> 16) & 0170000;
    const bool ordinary = type == 0 || type == 0100000 || type == 0040000 || type == 0120000;
    if (made_on_unix && !ordinary && at + 46 + name_length <= bytes.size())
      return std::string(bytes.substr(at + 46, name_length));
    at += 46 + skip;
  }
  return std::nullopt;
}

}  // namespace

std::variant<SourceEntries, std::string> list_zip(const fs::path& zip) {
  Archive a = open_zip(zip);
  if (!a) return std::string("not a readable .zip file");
  if (auto name = special_entry(zip))
    return "the .zip holds a special file: " + display_text(*name);
  EntryList list("the .zip");
  for (;;) {
    archive_entry* entry = nullptr;
    const int rc = archive_read_next_header(a.get(), &entry);
    if (rc == ARCHIVE_EOF) break;
    if (rc != ARCHIVE_OK && rc != ARCHIVE_WARN) return std::string("damaged .zip file");
    const auto type = archive_entry_filetype(entry);
    const auto kind =
        archive_entry_hardlink(entry) || archive_entry_symlink(entry) || type == AE_IFLNK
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

std::optional<std::string> unpack_zip_files(const fs::path& zip,
                                            const std::set<std::string>& wanted,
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
    if (auto error = write_new_file(target / name, shown, read,
                                    "damaged entry in the .zip: " + shown, watch))
      return error;
    --left;
  }
  return std::nullopt;
}

}  // namespace sonitap::packs
