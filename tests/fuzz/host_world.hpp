#pragma once

// The host as the page's commands reach it, on the test shell: the state, the desktop
// controls, and a packs folder with one pack, all inside the scratch folder (the user's
// config folder too, for Start with Desktop). No display: the running-apps list is empty.

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "desktop_controls.hpp"
#include "fake_shell.hpp"
#include "packs/pack_library.hpp"
#include "scratch_folder.hpp"

namespace sonitap::fuzz {

struct HostWorld {
  static void prepare_environment() {
    const auto& scratch = scratch_folder();
    setenv("HOME", scratch.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (scratch / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);
    unsetenv("DISPLAY");
    unsetenv("WAYLAND_DISPLAY");
  }

  static std::filesystem::path packs_root() { return scratch_folder() / "packs"; }

  HostWorld()
      : controls(state),
        packs(packs::PackStore(packs_root()), [](shell::Window&, std::function<void(std::optional<std::string>)> done) {
          done(std::nullopt);
        }) {
    // A pack to remove or export, and a file beside the packs folder that must stay.
    std::filesystem::create_directories(packs_root() / "pack-a");
    std::ofstream(packs_root() / "pack-a" / "config.json")
        << R"({"name":"A","key_define_type":"multi","defines":{"30":"a.wav"}})";
    std::ofstream(packs_root() / "pack-a" / "a.wav") << "RIFF";
    std::ofstream(scratch_folder() / "keep") << "kept";
    controls.attach(app);
  }

  ~HostWorld() {
    // Nothing outside the packs folder may be touched by a command.
    if (!std::filesystem::exists(scratch_folder() / "keep")) std::abort();
  }

  testing::FakeApp app;
  AppState state;
  DesktopControls controls;
  PackLibrary packs;
};

}  // namespace sonitap::fuzz
