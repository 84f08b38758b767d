// The one mute switch: the user's own mute, the automatic mutes that follow the focused
// window, how the two meet, and what the pages and the status-area icon are told.

#include "mute_switch.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bridge/contract.hpp"
#include "commands.hpp"
#include "desktop_controls.hpp"
#include "fake_shell.hpp"
#include "status_menu.hpp"

namespace sonitap {
namespace {

using Reason = MuteSwitch::Reason;

struct Rig {
  AppState state;
  MuteSwitch mute{state};
  std::vector<std::string> told;  // state_json of every change, as the pages would hear it
  Rig() {
    mute.set_changed([this](const MuteSwitch& m, bool cue) { told.push_back(m.state_json(cue)); });
  }
};

FocusFacts window(unsigned long id, std::string app_class, bool full_screen = false) {
  return {id, full_screen, "instance-" + app_class, std::move(app_class)};
}

TEST(MuteSwitch, UserMuteSilencesTheKeyPathAndCues) {
  Rig rig;
  EXPECT_FALSE(rig.state.soundMuted);
  rig.mute.toggle();
  EXPECT_TRUE(rig.state.soundMuted);
  rig.mute.set_muted(true);  // asked again: no change, but the user still hears the cue
  rig.mute.toggle();
  EXPECT_FALSE(rig.state.soundMuted);
  EXPECT_EQ(rig.told, (std::vector<std::string>{
                          R"({"muted":true,"reason":"user","cue":true})",
                          R"({"muted":true,"reason":"user","cue":true})",
                          R"({"muted":false,"reason":"none","cue":true})",
                      }));
}

TEST(MuteSwitch, AutomaticMutesFollowTheFocusedWindow) {
  struct Step {
    const char* what;
    std::function<void(MuteSwitch&)> act;
    Reason reason;
  };
  const Step steps[] = {
      {"rules are off by default", [](MuteSwitch& m) { m.set_focus(window(1, "mpv", true)); }, Reason::None},
      {"full screen rule on", [](MuteSwitch& m) { m.set_full_screen_rule(true); }, Reason::FullScreen},
      {"a windowed program", [](MuteSwitch& m) { m.set_focus(window(2, "XTerm")); }, Reason::None},
      {"listed by class, any case", [](MuteSwitch& m) { m.set_listed_apps({"xterm"}); }, Reason::ListedApp},
      {"listed by instance name", [](MuteSwitch& m) { m.set_listed_apps({"Instance-zoom"}); }, Reason::None},
      {"the listed program's window", [](MuteSwitch& m) { m.set_focus(window(3, "zoom")); }, Reason::ListedApp},
      {"no focused window", [](MuteSwitch& m) { m.set_focus({}); }, Reason::None},
      {"the user's mute wins", [](MuteSwitch& m) { m.set_muted(true); }, Reason::User},
      {"full screen under the user's mute", [](MuteSwitch& m) { m.set_focus(window(1, "mpv", true)); }, Reason::User},
      {"the user unmutes over it", [](MuteSwitch& m) { m.set_muted(false); }, Reason::None},
      {"the same window stays unmuted", [](MuteSwitch& m) { m.set_focus(window(1, "mpv", true)); }, Reason::None},
      {"another window", [](MuteSwitch& m) { m.set_focus(window(2, "XTerm")); }, Reason::None},
      {"back to full screen mutes again", [](MuteSwitch& m) { m.set_focus(window(1, "mpv", true)); },
       Reason::FullScreen},
      {"the rule off", [](MuteSwitch& m) { m.set_full_screen_rule(false); }, Reason::None},
  };
  Rig rig;
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act(rig.mute);
    EXPECT_EQ(rig.mute.reason(), step.reason);
    EXPECT_EQ(rig.state.soundMuted.load(), step.reason != Reason::None);
  }
  // Automatic changes are told without a cue, and only when the state changed.
  EXPECT_EQ(rig.told.front(), R"({"muted":true,"reason":"fullscreen","cue":false})");
  EXPECT_EQ(rig.told.size(), 10u);
}

TEST(StatusMenu, EntriesShowTheStateAndTheProfiles) {
  using Kind = shell::StatusMenuItem::Kind;
  StatusMenuState state;
  state.profiles = {{"tabla", "Tabla"}, {"pack:my", "My Pack"}};
  state.active_profile = "pack:my";
  state.start_with_desktop = true;
  const auto items = status_menu_items(state);
  std::vector<std::string> shown;
  for (const auto& item : items)
    shown.push_back(item.kind == Kind::Separator ? "--" : item.id + "=" + item.label + (item.checked ? " [x]" : ""));
  EXPECT_EQ(shown, (std::vector<std::string>{"sound=Sound [x]", "--", "=Sound Profile", "profile:tabla=Tabla",
                                             "profile:pack:my=My Pack [x]", "--", "show=Show Window",
                                             "start-with-desktop=Start with Desktop [x]", "--", "quit=Quit"}));
  EXPECT_EQ(items[3].kind, Kind::Radio);

  state.muted = true;
  state.reason = Reason::FullScreen;
  state.profiles.clear();
  const auto muted = status_menu_items(state);
  EXPECT_EQ(muted.front().label, "Sound (muted in full screen)");
  EXPECT_FALSE(muted.front().checked);
  EXPECT_EQ(muted.size(), 6u) << "no profile entries before the page names them";
}

TEST(DesktopControls, TheIconAndThePagesFollowEveryWayOfMuting) {
  testing::FakeApp app;
  AppState state;
  DesktopControls controls(state);
  controls.attach(app);
  ASSERT_TRUE(app.status_icon);
  EXPECT_EQ(app.status_icon->title, "Sonitap");

  controls.on_status_menu(kSoundItem);
  EXPECT_TRUE(state.soundMuted);
  EXPECT_EQ(app.status_icon->title, "Sonitap (muted)");
  EXPECT_FALSE(app.status_icon->items.front().checked);
  controls.apply(MuteRequest::Toggle);
  controls.apply(MuteRequest::Unmute);
  controls.apply(MuteRequest::Mute);
  EXPECT_TRUE(state.soundMuted);

  // The shortcut, seen in the key stream on the listener thread.
  using Kind = capture::InputEvent::Kind;
  auto key = [&](Kind kind, std::uint16_t vk) { return controls.shortcut().observe({kind, vk}); };
  EXPECT_FALSE(key(Kind::KeyPress, 0xA2));  // Ctrl
  EXPECT_FALSE(key(Kind::KeyPress, 0xA4));  // Alt
  EXPECT_TRUE(key(Kind::KeyPress, 0x4D));   // M
  EXPECT_FALSE(state.soundMuted);
  EXPECT_FALSE(key(Kind::KeyPress, 0x4D)) << "a held key's repeat is not a second press";

  std::vector<std::string> told;
  for (const auto& event : app.events())
    if (event.name == kMuteStateEvent) told.push_back(event.payload.substr(0, 14));
  EXPECT_EQ(told, (std::vector<std::string>{"{\"muted\":true,", "{\"muted\":false", "{\"muted\":false",
                                            "{\"muted\":true,", "{\"muted\":false"}));

  controls.set_profiles({{"tabla", "Tabla"}, {"veena", "Veena"}});
  controls.set_active_profile("tabla");
  app.clear_events();
  controls.on_status_menu("profile:veena");
  controls.on_status_menu("profile:veena");
  EXPECT_EQ(app.events(), (std::vector<testing::EmittedEvent>{{"profile-chosen", R"({"id":"veena"})"}}));

  controls.on_status_menu(kQuitItem);
  EXPECT_EQ(app.exit_code, 0);
}

TEST(DesktopControls, AProfileListPastTheLimitKeepsItsFirstProfilesAndTheMenuSaysSo) {
  testing::FakeApp app;
  AppState state;
  DesktopControls controls(state);
  controls.attach(app);
  const std::size_t limit = bridge_contract().list_limit;
  using Kind = shell::StatusMenuItem::Kind;
  for (const std::size_t sent : {limit, limit + 44}) {
    SCOPED_TRACE(sent);
    nlohmann::json profiles = nlohmann::json::array();
    for (std::size_t i = 0; i < sent; ++i)
      profiles.push_back({{"id", "pack:p" + std::to_string(i)}, {"name", "P" + std::to_string(i)}});
    const auto reply = run_command(app, app.main(), &state, "set_status_profiles",
                                   nlohmann::json{{"profiles", profiles}}.dump(), {nullptr, &controls});
    EXPECT_TRUE(reply.ok) << reply.text;
    std::vector<std::string> radios, notes;
    for (const auto& item : app.status_icon->items) {
      if (item.kind == Kind::Radio) radios.push_back(item.id);
      if (item.kind == Kind::Heading && item.label != "Sound Profile") notes.push_back(item.label);
    }
    ASSERT_EQ(radios.size(), limit);
    EXPECT_EQ(radios.front(), "profile:pack:p0");
    EXPECT_EQ(notes, sent > limit ? std::vector<std::string>{"44 more in the main window"} : std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace sonitap
