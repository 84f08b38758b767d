#pragma once

// What makes Sonitap a good desktop citizen beyond its windows: the one mute switch and
// everything that drives it (the global shortcut in the key stream, the status-area icon,
// later starts with --mute/--unmute/--toggle-mute, the automatic mutes that follow the
// focused window), and how its state reaches the pages and the icon.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "app_state.hpp"
#include "capture/mute_shortcut.hpp"
#include "command_line.hpp"
#include "mute_switch.hpp"
#include "shell/app.hpp"
#include "status_menu.hpp"
#include "bridge/event_names.hpp"

namespace sonitap {


class DesktopControls {
 public:
  explicit DesktopControls(AppState& state);
  DesktopControls(const DesktopControls&) = delete;
  DesktopControls& operator=(const DesktopControls&) = delete;

  // Listener thread: recognises the shortcut (its presses toggle the mute on the main thread).
  capture::MuteShortcutWatcher& shortcut() { return shortcut_; }
  MuteSwitch& mute() { return mute_; }

  // The setup step: from here on changes reach `app` (which outlives this object) and the
  // status-area icon shows.
  void attach(shell::App& app);

  // A later start's mute request.
  void apply(MuteRequest request);

  // False when `text` names no usable shortcut; empty text turns the shortcut off.
  bool set_shortcut(std::string_view text);
  void set_auto_mute_full_screen(bool enabled);
  void set_auto_mute_apps(std::vector<std::string> apps);

  // `left_out`: profiles past the list limit, named only by their number in the menu.
  void set_profiles(std::vector<StatusProfile> profiles, std::size_t left_out = 0);
  void set_active_profile(std::string id);
  // Start with Desktop changed elsewhere: the icon's mark follows.
  void refresh_status_icon();
  // The pack recorder opened or closed: the icon's title says "Recording" meanwhile.
  void set_recording(bool recording);

  // The user picked `item` in the icon's menu.
  void on_status_menu(std::string_view item);

 private:
  void mute_changed(bool cue);
  void follow_focus_if_needed();

  AppState& state_;
  MuteSwitch mute_;
  capture::MuteShortcutWatcher shortcut_;
  shell::App* app_ = nullptr;
  StatusMenuState menu_;
  bool following_focus_ = false;
  bool recording_ = false;
};

}  // namespace sonitap
