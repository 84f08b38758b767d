// Commands from the page as the bridge contract defines them: the command's name, a newline,
// then its arguments object as JSON. Every answer is a value or an error text; the commands
// act on the test shell and on files inside the scratch folder only.

#include <cstdint>
#include <string_view>

#include "commands.hpp"
#include "host_world.hpp"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  sonitap::fuzz::HostWorld::prepare_environment();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t newline = input.find('\n');
  if (newline == std::string_view::npos) return -1;
  sonitap::fuzz::HostWorld world;
  sonitap::run_command(world.app, world.app.main(), &world.state, input.substr(0, newline),
                       input.substr(newline + 1), {&world.packs, &world.controls});
  world.packs.wait_idle();
  world.app.run_posted();
  return 0;
}
