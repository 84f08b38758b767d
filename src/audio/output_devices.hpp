#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace sonitap::audio {

// One output device of the sound server (a PulseAudio sink): its name, which streams are
// connected by, and the description people know it by.
struct OutputDevice {
  std::string name;
  std::string description;
  bool operator==(const OutputDevice&) const = default;
};

// What the page is told about the output devices and the user's choice of one.
struct OutputDevices {
  bool listed = false;  // the server's list is known (the output runs)
  std::vector<OutputDevice> devices;
  std::string chosen;              // "" for the system default
  std::string chosen_description;  // as last seen in the list ("" when never seen)
  std::string playing;             // the device the stream plays on now ("" unknown)
  bool operator==(const OutputDevices&) const = default;
};

// Told whenever the list, the choice or the device played on changes.
using OutputDevicesFn = std::function<void(const OutputDevices&)>;

// Longest device name the page may choose; server names are short identifiers.
constexpr std::size_t kMaxDeviceNameLength = 512;

// A name the page may choose: "" (the system default), or up to kMaxDeviceNameLength bytes
// with no control character and no space at either end (the wire form trims them).
bool valid_device_name(std::string_view name);
// The device a stream should play on: the chosen one while the server has it, otherwise
// "" (the server's default).
std::string_view device_to_use(const std::vector<OutputDevice>& devices, std::string_view chosen);
// A device was chosen, the list is known, and it is not in it.
bool chosen_device_gone(const OutputDevices& state);
// Notes the chosen device's description while it is listed, so it can be named once gone.
void remember_chosen_description(OutputDevices& state);
// {"available":…,"devices":[{"name":…,"description":…}],"chosen":…,"chosenDescription":…,
//  "playing":…,"gone":…}; text that is not UTF-8 is replaced, never refused.
std::string output_devices_json(const OutputDevices& state);

}  // namespace sonitap::audio
