#include "desktop_controls.hpp"

#include <nlohmann/json.hpp>

#include "app_identity.hpp"
#include "autostart.hpp"
#include "desktop/x11_windows.hpp"
#include "host.hpp"

namespace sonitap {

DesktopControls::DesktopControls(AppState& state)
    : state_(state), mute_(state), shortcut_([this] {
        // Listener thread: the switch itself belongs to the main thread.
        if (app_) app_->post([this] { mute_.toggle(); });
      }) {
  shortcut_.set(capture::parse_shortcut(capture::kDefaultMuteShortcut));
  mute_.set_changed([this](const MuteSwitch&, bool cue) { mute_changed(cue); });
}

void DesktopControls::attach(shell::App& app) {
  app_ = &app;
  refresh_status_icon();
}

void DesktopControls::apply(MuteRequest request) {
  switch (request) {
    case MuteRequest::Mute:
      return mute_.set_muted(true);
    case MuteRequest::Unmute:
      return mute_.set_muted(false);
    case MuteRequest::Toggle:
      return mute_.toggle();
  }
}

bool DesktopControls::set_shortcut(std::string_view text) {
  if (text.empty()) {
    shortcut_.set(std::nullopt);
    return true;
  }
  const auto shortcut = capture::parse_shortcut(text);
  if (!shortcut) return false;
  shortcut_.set(shortcut);
  return true;
}

void DesktopControls::set_auto_mute_full_screen(bool enabled) {
  mute_.set_full_screen_rule(enabled);
  follow_focus_if_needed();
}

void DesktopControls::set_auto_mute_apps(std::vector<std::string> apps) {
  mute_.set_listed_apps(std::move(apps));
  follow_focus_if_needed();
}

void DesktopControls::follow_focus_if_needed() {
  // The focus is followed from the first rule on: without one, nobody needs to know.
  if (following_focus_ || !mute_.rules_enabled() || !app_) return;
  shell::App* app = app_;
  following_focus_ = desktop::watch_focus([this, app](desktop::FocusFacts facts) {
    app->post([this, facts = std::move(facts)]() mutable { mute_.set_focus(std::move(facts)); });
  });
}

void DesktopControls::set_profiles(std::vector<StatusProfile> profiles, std::size_t left_out) {
  menu_.profiles = std::move(profiles);
  menu_.profiles_left_out = left_out;
  refresh_status_icon();
}

void DesktopControls::set_active_profile(std::string id) {
  menu_.active_profile = std::move(id);
  refresh_status_icon();
}

void DesktopControls::refresh_status_icon() {
  if (!app_) return;
  menu_.muted = mute_.muted();
  menu_.reason = mute_.reason();
  const auto entry = autostart::user_entry_path();
  menu_.start_with_desktop = entry && autostart::read(*entry).enabled;
  std::string title = menu_.muted ? std::string(kProductName) + " (muted)" : std::string(kProductName);
  if (recording_) title += " \u2014 Recording";
  app_->set_status_icon({std::move(title), status_menu_items(menu_)});
}

void DesktopControls::set_recording(bool recording) {
  recording_ = recording;
  refresh_status_icon();
}

void DesktopControls::mute_changed(bool cue) {
  if (!app_) return;
  app_->emit(kMuteStateEvent, mute_.state_json(cue));
  refresh_status_icon();
}

void DesktopControls::on_status_menu(std::string_view item) {
  if (!app_) return;
  if (item == kSoundItem) return mute_.toggle();
  if (item == kShowItem) return focus_main_window(*app_);
  if (item == kQuitItem) return quit(*app_);
  if (item.starts_with(kProfileItemPrefix)) {
    const std::string id(item.substr(kProfileItemPrefix.size()));
    if (id == menu_.active_profile) return;
    menu_.active_profile = id;
    app_->emit(kProfileChosenEvent, nlohmann::json{{"id", id}}.dump());
    return;
  }
  if (item == kStartWithDesktopItem) {
    // A failure leaves the mark where the file leaves it; the SETTINGS panel tells why.
    const auto entry = autostart::user_entry_path();
    const auto program = autostart::running_program();
    if (!entry || !program) return refresh_status_icon();
    const auto outcome =
        autostart::read(*entry).enabled ? autostart::disable(*entry) : autostart::enable(*entry, *program);
    app_->emit(kStartWithDesktopChangedEvent, nlohmann::json{{"enabled", outcome.enabled}}.dump());
    refresh_status_icon();
  }
}

}  // namespace sonitap
