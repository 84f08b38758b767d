// A pack arriving as a .zip: the whole import as the program runs it (the entries listed from
// the archive's directory and checked, the config unpacked and read, the files it names
// unpacked within the budgets, the full folder check with every audio header and decoding),
// then the packs folder listed as the page sees it. Each input is written to a file in memory
// (scratch_folder) because the import streams the .zip from its file.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <variant>

#include "packs/pack_store.hpp"
#include "scratch_folder.hpp"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace sonitap::packs;
  const fs::path zip = sonitap::fuzz::scratch_folder() / "pack.zip";
  const fs::path root = sonitap::fuzz::scratch_folder() / "packs";
  std::ofstream(zip, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data), std::streamsize(size));
  fs::create_directories(root);
  const PackStore store(root);
  const auto imported = store.import(zip);
  std::vector<BrokenPack> broken;
  const auto listed = store.list(&broken);
  packs_json(listed, broken);
  if (const auto* pack = std::get_if<InstalledPack>(&imported)) {
    // Installed means listed and playable, with every file it names inside its folder.
    if (listed.size() != 1 || listed.front().folder != pack->folder || !broken.empty()) std::abort();
    for (const std::string& file : pack->config.files())
      if (!store.file(pack->folder, file)) std::abort();
  } else if (!listed.empty() || !broken.empty()) {
    std::abort();  // a refused import leaves nothing behind
  }
  fs::remove_all(root);
  return 0;
}
