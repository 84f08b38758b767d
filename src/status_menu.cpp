#include "status_menu.hpp"

namespace sonitap {

std::vector<shell::StatusMenuItem> status_menu_items(const StatusMenuState& state) {
  using Item = shell::StatusMenuItem;
  using Kind = Item::Kind;
  std::string sound_label = "Sound";
  if (state.reason == MuteSwitch::Reason::FullScreen) sound_label += " (muted in full screen)";
  if (state.reason == MuteSwitch::Reason::ListedApp) sound_label += " (muted for this program)";

  std::vector<Item> items{{Kind::Check, std::string(kSoundItem), sound_label, !state.muted}};
  if (!state.profiles.empty()) {
    items.push_back({Kind::Separator});
    items.push_back({Kind::Heading, "", "Sound Profile"});
    for (const StatusProfile& profile : state.profiles)
      items.push_back({Kind::Radio, std::string(kProfileItemPrefix) + profile.id, profile.name,
                       profile.id == state.active_profile});
    if (state.profiles_left_out > 0)
      items.push_back({Kind::Heading, "", std::to_string(state.profiles_left_out) + " more in the main window"});
  }
  items.push_back({Kind::Separator});
  items.push_back({Kind::Action, std::string(kShowItem), "Show Window"});
  items.push_back({Kind::Check, std::string(kStartWithDesktopItem), "Start with Desktop", state.start_with_desktop});
  items.push_back({Kind::Separator});
  items.push_back({Kind::Action, std::string(kQuitItem), "Quit"});
  return items;
}

}  // namespace sonitap
