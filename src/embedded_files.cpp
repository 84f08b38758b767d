#include "embedded_files.hpp"

#include <brotli/decode.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "percent_escapes.hpp"

namespace sonitap::embedded {

const Entry* find(const Table& table, std::string_view path) {
  const auto it = std::lower_bound(table.entries.begin(), table.entries.end(), path,
                                   [](const Entry& e, std::string_view p) { return e.path < p; });
  return it != table.entries.end() && it->path == path ? &*it : nullptr;
}

const Entry* resolve(const Table& table, std::string_view request_path) {
  if (request_path.ends_with('/')) request_path.remove_suffix(1);
  std::string path = *percent_decoded(request_path, /*strict=*/false);
  if (path.empty()) path = "index.html";
  if (path.starts_with('/')) path.erase(0, 1);

  const std::string base = "/" + path;
  for (const std::string& candidate : {base, base + ".html", base + "/index.html"}) {
    if (const Entry* entry = find(table, candidate)) return entry;
  }
  return find(table, "/index.html");
}

std::optional<std::string> read(const Table& table, const Entry& entry) {
  if (entry.body >= table.bodies.size()) return std::nullopt;
  const Body& body = table.bodies[entry.body];
  std::string out(body.raw_size, '\0');
  std::size_t decoded_size = out.size();
  const auto result = BrotliDecoderDecompress(body.size, table.blob + body.offset, &decoded_size,
                                              reinterpret_cast<std::uint8_t*>(out.data()));
  if (result != BROTLI_DECODER_RESULT_SUCCESS || decoded_size != out.size()) return std::nullopt;
  return out;
}

std::string_view content_type(std::string_view path) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 23> kTypes{{
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".map", "application/json"},
      {".txt", "text/plain; charset=utf-8"},
      {".md", "text/markdown; charset=utf-8"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".jpeg", "image/jpeg"},
      {".gif", "image/gif"},
      {".webp", "image/webp"},
      {".ico", "image/x-icon"},
      {".wav", "audio/wav"},
      {".mp3", "audio/mpeg"},
      {".ogg", "audio/ogg"},
      {".flac", "audio/flac"},
      {".woff", "font/woff"},
      {".woff2", "font/woff2"},
      {".ttf", "font/ttf"},
      {".wasm", "application/wasm"},
  }};
  const auto slash = path.rfind('/');
  const auto dot = path.rfind('.');
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash))
    return "application/octet-stream";
  std::string ext(path.substr(dot));
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const auto& [suffix, type] : kTypes)
    if (suffix == ext) return type;
  return "application/octet-stream";
}

}  // namespace sonitap::embedded
