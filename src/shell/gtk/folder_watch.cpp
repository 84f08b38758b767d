#include "shell/folder_watch.hpp"

#include <gio/gio.h>

#include <filesystem>
#include <vector>

// GFileMonitor watches one folder, not what is inside its sub-folders, so the watch holds
// one monitor per folder down to a few levels and renews them after each burst of changes
// (a pack copied in by hand adds its folder first, then its files).

namespace sonitap::shell {
namespace {

constexpr int kDepth = 3;
constexpr std::size_t kMaxFolders = 256;
constexpr guint kSettleMs = 400;

struct FolderWatch {
  std::string folder;
  std::function<void()> changed;
  std::vector<GFileMonitor*> monitors;
  guint settle = 0;

  void renew();
};

void on_change(GFileMonitor*, GFile*, GFile*, GFileMonitorEvent, gpointer data) {
  auto* watch = static_cast<FolderWatch*>(data);
  if (watch->settle) g_source_remove(watch->settle);
  watch->settle = g_timeout_add(kSettleMs, [](gpointer data) -> gboolean {
    auto* watch = static_cast<FolderWatch*>(data);
    watch->settle = 0;
    watch->renew();
    watch->changed();
    return G_SOURCE_REMOVE;
  }, watch);
}

void FolderWatch::renew() {
  for (GFileMonitor* monitor : monitors) {
    g_signal_handlers_disconnect_by_data(monitor, this);
    g_file_monitor_cancel(monitor);
    g_object_unref(monitor);
  }
  monitors.clear();
  namespace fs = std::filesystem;
  std::vector<std::pair<fs::path, int>> pending{{folder, 0}};
  std::error_code ec;
  while (!pending.empty() && monitors.size() < kMaxFolders) {
    auto [path, depth] = pending.back();
    pending.pop_back();
    GFile* file = g_file_new_for_path(path.c_str());
    if (GFileMonitor* monitor = g_file_monitor_directory(file, G_FILE_MONITOR_WATCH_MOVES, nullptr, nullptr)) {
      g_signal_connect(monitor, "changed", G_CALLBACK(on_change), this);
      monitors.push_back(monitor);
    }
    g_object_unref(file);
    if (depth + 1 >= kDepth) continue;
    for (const auto& entry : fs::directory_iterator(path, ec))
      if (entry.is_directory(ec) && !entry.is_symlink(ec)) pending.push_back({entry.path(), depth + 1});
  }
}

}  // namespace

void watch_folder(const std::string& folder, std::function<void()> changed) {
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  auto* watch = new FolderWatch{folder, std::move(changed)};  // lasts as long as the program
  watch->renew();
}

}  // namespace sonitap::shell
