#pragma once

// The one switch that silences Sonitap: the user's own mute (shortcut, status-area icon,
// command line, the page) and the automatic mutes (a full-screen window has the focus, or
// a program on the user's list). Main thread only; the key path reads only the
// `soundMuted` flag it keeps in `AppState`.

#include <functional>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "desktop/focus_facts.hpp"

namespace sonitap {

using desktop::FocusFacts;

class MuteSwitch {
 public:
  enum class Reason { None, User, FullScreen, ListedApp };

  // `changed` hears every change of the state, and every user action (`cue`: the user
  // asked, so the page plays the mute or unmute cue).
  using Changed = std::function<void(const MuteSwitch&, bool cue)>;

  explicit MuteSwitch(AppState& state) : state_(state) {}
  void set_changed(Changed changed) { changed_ = std::move(changed); }

  // The user's own switch. Unmuting while an automatic mute holds lets the sound through
  // until the focus moves on.
  void set_muted(bool muted);
  void toggle() { set_muted(!muted()); }

  // Automatic mutes, both off until the page turns them on.
  void set_full_screen_rule(bool enabled);
  // WM_CLASS names (either part, any case); the list replaces the previous one.
  void set_listed_apps(std::vector<std::string> apps);
  void set_focus(FocusFacts facts);

  bool muted() const { return reason() != Reason::None; }
  Reason reason() const;
  bool rules_enabled() const { return full_screen_rule_ || !listed_apps_.empty(); }

  // The "mute-state" payload: {"muted":…,"reason":"none"|"user"|"fullscreen"|"app","cue":…}.
  std::string state_json(bool cue) const;

 private:
  Reason automatic_reason() const;
  void update(bool cue);

  AppState& state_;
  Changed changed_;
  bool user_muted_ = false;
  bool full_screen_rule_ = false;
  std::vector<std::string> listed_apps_;  // lower case
  FocusFacts focus_;
  bool overridden_ = false;  // the user unmuted over an automatic mute for this focus
  Reason reported_ = Reason::None;
};

}  // namespace sonitap
