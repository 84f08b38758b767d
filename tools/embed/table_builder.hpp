#pragma once

// Builds the embedded file table from a set of files: identical bodies are stored once,
// each compressed with Brotli, and written out as a C++ source plus one binary blob.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "embedded_files.hpp"

namespace sonitap::embed {

struct SourceFile {
  std::string path;  // below the page root, beginning with "/"
  std::string content;
};

struct BuiltTable {
  std::vector<std::pair<std::string, std::uint32_t>> entries;  // sorted by path
  std::vector<embedded::Body> bodies;
  std::string blob;  // the compressed bodies, back to back
};

// Compresses one body; the default is Brotli at its best quality. The builder calls it
// once per distinct body, so a caller may put a cache in front of it.
using Compressor = std::function<std::string(const std::string& raw)>;
std::string brotli_compress(const std::string& raw);

// Adds "/404/index.html" as an alias of "/404.html" when the build has only the latter.
BuiltTable build_table(std::vector<SourceFile> files, const Compressor& compress = brotli_compress);

// The C++ source defining embedded::table() for `table`, whose blob is stored at
// `blob_path` (embedded with the assembler's .incbin at compile time).
std::string generate_source(const BuiltTable& table, const std::string& blob_path,
                            const std::string& fingerprint);

// A stable digest of the files (paths and contents), to skip rewriting unchanged output.
std::string fingerprint(const std::vector<SourceFile>& files);

}  // namespace sonitap::embed
