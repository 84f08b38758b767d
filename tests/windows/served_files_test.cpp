#include "windows/served_files.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace sonitap::windows {
namespace {

class ServedFiles : public testing::Test {
 protected:
  void SetUp() override {
    root_ = std::filesystem::temp_directory_path() / "sonitap-served-files-test";
    std::filesystem::remove_all(root_);
    for (const char* file : {"sounds/tabla/enter.wav", "packs/Cherry MX (v2)/a.wav", "secret.txt"}) {
      std::filesystem::create_directories((root_ / file).parent_path());
      std::ofstream(root_ / file) << "RIFF";
    }
    folders_ = {root_ / "sounds", root_ / "packs"};
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::filesystem::path root_;
  ServedFolders folders_;
};

TEST_F(ServedFiles, ServesLibraryAndPackFilesAndNothingOutsideThem) {
  const struct {
    std::string_view path;
    const char* file;  // under root_, or null when refused
  } cases[] = {
      {"/sounds/tabla/enter.wav", "sounds/tabla/enter.wav"},
      {"/packs/Cherry MX (v2)/a.wav", "packs/Cherry MX (v2)/a.wav"},
      {"/sounds/tabla/missing.wav", nullptr},
      {"/sounds/tabla", nullptr},  // a folder
      {"/sounds/", nullptr},
      {"/sounds/../secret.txt", nullptr},
      {"/sounds/tabla/../../secret.txt", nullptr},
      {"/sounds/tabla\\..\\..\\secret.txt", nullptr},
      {"/sounds/C:/secret.txt", nullptr},
      {"/sounds//tabla/enter.wav", nullptr},
      {"/secret.txt", nullptr},
      {"sounds/tabla/enter.wav", nullptr},
      {"/sounds/tabla/enter.wav:stream", nullptr},
  };
  for (const auto& c : cases) {
    const auto file = served_file(folders_, c.path);
    if (c.file == nullptr) {
      EXPECT_FALSE(file) << c.path;
    } else {
      ASSERT_TRUE(file) << c.path;
      EXPECT_TRUE(std::filesystem::equivalent(*file, root_ / c.file)) << c.path;
    }
  }
}

TEST_F(ServedFiles, ReadsAFileWithinTheSizeLimit) {
  EXPECT_EQ(read_served_file(folders_, "/sounds/tabla/enter.wav", 4), (std::vector<std::uint8_t>{'R', 'I', 'F', 'F'}));
  EXPECT_FALSE(read_served_file(folders_, "/sounds/tabla/enter.wav", 3));
  EXPECT_FALSE(read_served_file(folders_, "/sounds/../secret.txt", 100));
}

}  // namespace
}  // namespace sonitap::windows
