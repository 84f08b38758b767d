#pragma once

// The menu of the status-area icon: sound on and off, the sound profiles, the main window,
// Start with Desktop and Quit. The entries are built from the host's state; the page tells
// which profiles exist and which one plays.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "mute_switch.hpp"
#include "shell/app.hpp"

namespace sonitap {

struct StatusProfile {
  std::string id;
  std::string name;
};

struct StatusMenuState {
  bool muted = false;
  MuteSwitch::Reason reason = MuteSwitch::Reason::None;
  std::vector<StatusProfile> profiles;
  std::size_t profiles_left_out = 0;  // more profiles than the menu takes
  std::string active_profile;
  bool start_with_desktop = false;
};

// Entry ids; a profile's entry is kProfileItemPrefix + its id.
inline constexpr std::string_view kSoundItem = "sound";
inline constexpr std::string_view kProfileItemPrefix = "profile:";
inline constexpr std::string_view kShowItem = "show";
inline constexpr std::string_view kStartWithDesktopItem = "start-with-desktop";
inline constexpr std::string_view kQuitItem = "quit";

std::vector<shell::StatusMenuItem> status_menu_items(const StatusMenuState& state);

}  // namespace sonitap
