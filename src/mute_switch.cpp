#include "mute_switch.hpp"

#include <algorithm>
#include <cctype>

namespace sonitap {
namespace {

std::string lower(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

std::string_view reason_name(MuteSwitch::Reason reason) {
  switch (reason) {
    case MuteSwitch::Reason::User:
      return "user";
    case MuteSwitch::Reason::FullScreen:
      return "fullscreen";
    case MuteSwitch::Reason::ListedApp:
      return "app";
    case MuteSwitch::Reason::None:
      break;
  }
  return "none";
}

}  // namespace

MuteSwitch::Reason MuteSwitch::automatic_reason() const {
  if (focus_.window == 0) return Reason::None;
  if (full_screen_rule_ && focus_.full_screen) return Reason::FullScreen;
  const std::string instance = lower(focus_.app_instance), app_class = lower(focus_.app_class);
  for (const std::string& app : listed_apps_)
    if (app == app_class || app == instance) return Reason::ListedApp;
  return Reason::None;
}

MuteSwitch::Reason MuteSwitch::reason() const {
  if (user_muted_) return Reason::User;
  return overridden_ ? Reason::None : automatic_reason();
}

void MuteSwitch::set_muted(bool muted) {
  user_muted_ = muted;
  overridden_ = !muted && automatic_reason() != Reason::None;
  update(true);
}

void MuteSwitch::set_full_screen_rule(bool enabled) {
  full_screen_rule_ = enabled;
  update(false);
}

void MuteSwitch::set_listed_apps(std::vector<std::string> apps) {
  listed_apps_.clear();
  for (std::string& app : apps)
    if (!app.empty()) listed_apps_.push_back(lower(std::move(app)));
  update(false);
}

void MuteSwitch::set_focus(FocusFacts facts) {
  if (facts == focus_) return;
  focus_ = std::move(facts);
  overridden_ = false;
  update(false);
}

void MuteSwitch::update(bool cue) {
  const Reason now = reason();
  state_.soundMuted.store(now != Reason::None, std::memory_order_relaxed);
  if (now == reported_ && !cue) return;
  reported_ = now;
  if (changed_) changed_(*this, cue);
}

std::string MuteSwitch::state_json(bool cue) const {
  return std::string("{\"muted\":") + (muted() ? "true" : "false") + ",\"reason\":\"" +
         std::string(reason_name(reason())) + "\",\"cue\":" + (cue ? "true" : "false") + "}";
}

}  // namespace sonitap
