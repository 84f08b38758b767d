#include "shell/private_folder.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace sonitap::shell {
namespace {

const char* real_getenv(const char* variable) { return std::getenv(variable); }

std::filesystem::path absolute_or_empty(const char* value) {
  if (!value || value[0] != '/') return {};  // a relative value is as good as unset
  return value;
}

}  // namespace

std::vector<std::filesystem::path> private_folder_candidates(std::string_view name,
                                                             const char* (*getenv)(const char*)) {
  if (!getenv) getenv = real_getenv;
  std::vector<std::filesystem::path> out;
  if (auto runtime = absolute_or_empty(getenv("XDG_RUNTIME_DIR")); !runtime.empty())
    out.push_back(runtime / name);
  out.push_back(std::filesystem::path("/tmp") / (std::string(name) + "-" + std::to_string(getuid())));
  if (auto cache = absolute_or_empty(getenv("XDG_CACHE_HOME")); !cache.empty())
    out.push_back(cache / name);
  else if (auto home = absolute_or_empty(getenv("HOME")); !home.empty())
    out.push_back(home / ".cache" / name);
  return out;
}

std::variant<std::filesystem::path, std::string> make_private_folder(const std::filesystem::path& folder) {
  const std::string shown = folder.string();
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot create " + shown + ": " + std::strerror(errno);
  // O_NOFOLLOW: a link planted at the name is refused rather than followed.
  const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return shown + " is not a folder: " + std::strerror(errno);
  struct stat st{};
  std::string error;
  if (fstat(fd, &st) != 0) {
    error = "cannot read " + shown + ": " + std::strerror(errno);
  } else if (st.st_uid != getuid()) {
    error = shown + " belongs to another user";
  } else if ((st.st_mode & 077) != 0 && fchmod(fd, 0700) != 0) {
    error = "cannot make " + shown + " private: " + std::strerror(errno);
  }
  close(fd);
  if (!error.empty()) return error;
  return folder;
}

}  // namespace sonitap::shell
