#pragma once

// The page content compiled into the program: a table of paths ("/index.html",
// "/sounds/tabla/enter.wav", ...) pointing at Brotli-compressed bodies, several paths
// possibly sharing one body. Nothing is read from disk at run time.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace sonitap::embedded {

struct Body {
  std::uint64_t offset = 0;  // into the blob of compressed bodies
  std::uint32_t size = 0;    // compressed
  std::uint32_t raw_size = 0;
};

struct Entry {
  std::string_view path;  // begins with "/"; entries are sorted by path
  std::uint32_t body = 0;
};

struct Table {
  std::span<const Entry> entries;
  std::span<const Body> bodies;
  const unsigned char* blob = nullptr;
};

// The table built into this program (generated at build time from the page build).
const Table& table();

// The entry stored under exactly `path` (with its leading "/"), or null.
const Entry* find(const Table& table, std::string_view path);

// The entry that answers a page's request for `request_path` (the address's path, without
// the query): one trailing "/" dropped, percent escapes decoded, then the first of P,
// P.html, P/index.html and the start page that exists. Null only if even the start page
// is missing. Malformed escapes are taken literally.
const Entry* resolve(const Table& table, std::string_view request_path);

// The decompressed body of `entry`, or nothing if the stored data is damaged.
std::optional<std::string> read(const Table& table, const Entry& entry);

// The MIME type for a file name, by its extension.
std::string_view content_type(std::string_view path);

}  // namespace sonitap::embedded
