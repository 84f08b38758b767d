#include "audio/output/output_devices.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "text/display_text.hpp"

namespace sonitap::audio {

bool valid_device_name(std::string_view name) {
  if (name.size() > kMaxDeviceNameLength) return false;
  if (!name.empty() && (name.front() == ' ' || name.back() == ' ')) return false;
  return std::none_of(name.begin(), name.end(), [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u < 0x20 || u == 0x7f;
  });
}

std::string_view device_to_use(const std::vector<OutputDevice>& devices, std::string_view chosen) {
  if (chosen.empty()) return {};
  const bool present =
      std::any_of(devices.begin(), devices.end(), [chosen](const OutputDevice& d) { return d.name == chosen; });
  return present ? chosen : std::string_view{};
}

bool chosen_device_gone(const OutputDevices& state) {
  return state.listed && !state.chosen.empty() && device_to_use(state.devices, state.chosen).empty();
}

void remember_chosen_description(OutputDevices& state) {
  for (const OutputDevice& d : state.devices)
    if (d.name == state.chosen) state.chosen_description = d.description;
}

std::string output_devices_json(const OutputDevices& state) {
  using nlohmann::json;
  json devices = json::array();
  // Descriptions come from the sound server (a device may name itself) and are only shown.
  for (const OutputDevice& d : state.devices)
    devices.push_back({{"name", d.name}, {"description", display_text(d.description)}});
  const json out = {{"available", state.listed},
                    {"devices", std::move(devices)},
                    {"chosen", state.chosen},
                    {"chosenDescription", display_text(state.chosen_description)},
                    {"playing", state.playing},
                    {"gone", chosen_device_gone(state)}};
  return out.dump(-1, ' ', false, json::error_handler_t::replace);
}

}  // namespace sonitap::audio
