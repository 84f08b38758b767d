// The stored auto-mute list as the settings send it ({"apps": [...]}, by the bridge
// contract): once accepted, a focused window of its first program mutes the sound.

#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>

#include "commands.hpp"
#include "host_world.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sonitap::fuzz::HostWorld::prepare_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  sonitap::fuzz::HostWorld world;
  const auto reply = sonitap::run_command(world.app, world.app.main(), &world.state, "set_auto_mute_apps", input,
                                          {&world.packs, &world.controls});
  if (!reply.ok) return 0;
  const auto apps = nlohmann::json::parse(input)["apps"];
  if (apps.empty() || apps[0].get<std::string>().empty()) return 0;
  world.controls.mute().set_focus({.window = 1, .app_class = apps[0].get<std::string>()});
  if (!world.controls.mute().muted() || !world.state.soundMuted) std::abort();
  return 0;
}
