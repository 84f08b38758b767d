// sonitap-embed <page build folder> <output .cpp> <output blob> [<cache folder>]
//
// Turns the page build into the program's embedded file table. Runs on every build and
// rewrites its outputs only when the files changed, so an unchanged page build costs one
// read of the folder and no recompilation. Compressed bodies are cached by content, so a
// rebuilt page does not recompress the unchanged sound library.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "table_builder.hpp"

namespace fs = std::filesystem;
using sonitap::embed::SourceFile;

namespace {

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  std::ostringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

void write_file(const fs::path& path, const std::string& content) {
  const fs::path temp = path.string() + ".tmp";
  {
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out) throw std::runtime_error("cannot write " + temp.string());
  }
  fs::rename(temp, path);
}

std::vector<SourceFile> collect(const fs::path& root) {
  std::vector<SourceFile> files;
  for (const auto& item : fs::recursive_directory_iterator(root)) {
    if (!item.is_regular_file()) continue;
    files.push_back(
        {"/" + fs::relative(item.path(), root).generic_string(), read_file(item.path())});
  }
  return files;
}

std::string first_line(const fs::path& path) {
  std::ifstream in(path);
  std::string line;
  std::getline(in, line);
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::cerr << "usage: sonitap-embed <page build folder> <output.cpp> <output blob> [cache]\n";
    return 2;
  }
  const fs::path root = argv[1], source = argv[2], blob = argv[3];
  const fs::path cache = argc == 5 ? fs::path(argv[4]) : fs::path();
  try {
    if (!fs::is_directory(root) || !fs::exists(root / "index.html")) {
      std::cerr << "sonitap-embed: no page build in " << root.string()
                << ": build the page first: make ui\n";
      return 1;
    }
    std::vector<SourceFile> files = collect(root);
    // The suffix changes whenever the generated format does, so old output is replaced.
    const std::string print = sonitap::embed::fingerprint(files) + "-2";
    if (fs::exists(blob) && first_line(source) == "// fingerprint " + print) return 0;

    sonitap::embed::Compressor compress = sonitap::embed::brotli_compress;
    if (!cache.empty()) {
      fs::create_directories(cache);
      compress = [&cache](const std::string& raw) {
        const fs::path cached = cache / (sonitap::embed::fingerprint({{"", raw}}) + ".br");
        if (fs::exists(cached)) return read_file(cached);
        std::string compressed = sonitap::embed::brotli_compress(raw);
        write_file(cached, compressed);
        return compressed;
      };
    }
    const auto table = sonitap::embed::build_table(std::move(files), compress);
    write_file(blob, table.blob);
    write_file(source, sonitap::embed::generate_source(table, fs::absolute(blob).string(), print));
    std::cout << "sonitap-embed: " << table.entries.size() << " files, " << table.bodies.size()
              << " bodies, " << table.blob.size() << " bytes compressed\n";
    return 0;
  } catch (const std::exception& e) {
    std::cerr << "sonitap-embed: " << e.what() << "\n";
    return 1;
  }
}
