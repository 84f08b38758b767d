#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "audio/service/host_audio_service.hpp"
#include "audio/output/null_output.hpp"
#include "audio/output/output_devices.hpp"

namespace sonitap::audio {
namespace {

using nlohmann::json;

const std::vector<OutputDevice> kTwo = {{"speakers", "Built-in Audio"}, {"usb", "USB Headset"}};

TEST(OutputDevices, NamesThePageMayChoose) {
  struct Case {
    std::string name;
    bool valid;
  } cases[] = {
      {"", true},
      {"alsa_output.pci-0000_00_1f.3.analog-stereo", true},
      {"bluez_sink.00_11:22 a2dp", true},
      {std::string(kMaxDeviceNameLength, 'x'), true},
      {std::string(kMaxDeviceNameLength + 1, 'x'), false},
      {"two\nlines", false},
      {std::string("nul\0inside", 10), false},
      {"tab\there", false},
      {" leading", false},
      {"trailing ", false},
  };
  for (const Case& c : cases) EXPECT_EQ(valid_device_name(c.name), c.valid) << c.name;
}

TEST(OutputDevices, TheChosenDeviceWhileListedElseTheDefault) {
  struct Case {
    std::vector<OutputDevice> devices;
    bool listed;
    std::string chosen;
    std::string use;
    bool gone;
  } cases[] = {
      {kTwo, true, "", "", false},           // the system default
      {kTwo, true, "usb", "usb", false},     // chosen and there
      {{kTwo[0]}, true, "usb", "", true},    // unplugged: the default plays
      {{}, true, "usb", "", true},           // no device at all
      {{}, false, "usb", "", false},         // no server: nothing is known to be gone
  };
  for (const Case& c : cases) {
    OutputDevices state{c.listed, c.devices, c.chosen, "", ""};
    EXPECT_EQ(device_to_use(c.devices, c.chosen), c.use) << c.chosen;
    EXPECT_EQ(chosen_device_gone(state), c.gone) << c.chosen;
  }
}

TEST(OutputDevices, TheChosenDescriptionOutlivesItsDevice) {
  OutputDevices state{true, kTwo, "usb", "", ""};
  remember_chosen_description(state);
  state.devices = {kTwo[0]};
  remember_chosen_description(state);
  EXPECT_EQ(state.chosen_description, "USB Headset");
  const json j = json::parse(output_devices_json(state));
  EXPECT_EQ(j["chosenDescription"], "USB Headset");
  EXPECT_EQ(j["gone"], true);
}

TEST(OutputDevices, AnswerCarriesEveryDeviceAndSurvivesOddText) {
  OutputDevices state{true,
                      {{"a\"b", "Quote \" and \\ back"},
                       {"bad", "Latin-1 \xe9t\xe9"},
                       {"odd", "\xE2\x80\xAESpeakers\x07\x1B[5m\t" + std::string(300, 'x')}},
                      "", "", "a\"b"};
  const json j = json::parse(output_devices_json(state));
  EXPECT_EQ(j["available"], true);
  ASSERT_EQ(j["devices"].size(), 3u);
  EXPECT_EQ(j["devices"][0]["name"], "a\"b");
  EXPECT_EQ(j["devices"][0]["description"], "Quote \" and \\ back");
  // Not UTF-8: replaced, so the page still gets the list.
  EXPECT_EQ(j["devices"][1]["description"], "Latin-1 \xef\xbf\xbdt\xef\xbf\xbd");
  // A device names itself: no direction override, bell or escape reaches the row, and it is cut.
  EXPECT_EQ(j["devices"][2]["description"], "Speakers[5m" + std::string(49, 'x') + "\xE2\x80\xA6");
  EXPECT_EQ(j["playing"], "a\"b");
  EXPECT_EQ(j["chosen"], "");
  EXPECT_EQ(j["gone"], false);
}

TEST(OutputDevices, ServiceKeepsTheChoiceAndRefusesBadNames) {
  HostAudioService service([](std::string_view) { return std::nullopt; }, std::make_unique<NullOutput>());
  struct Step {
    std::string message;
    bool ok;
    std::string chosen;  // after the step
  } steps[] = {
      {"output usb", true, "usb"},
      {"outputs", true, "usb"},
      {"output bad\x01name", false, "usb"},
      {"output " + std::string(kMaxDeviceNameLength + 1, 'x'), false, "usb"},
      {"output two words", true, "two words"},
      {"output", true, ""},
  };
  for (const Step& s : steps) {
    const auto reply = service.handle_and_wait(s.message);
    EXPECT_EQ(reply.ok, s.ok) << s.message;
    const json j = json::parse(service.handle_and_wait("outputs").text);
    EXPECT_EQ(j["chosen"], s.chosen) << s.message;
    // Without a sound server nothing is listed, and nothing counts as gone.
    EXPECT_EQ(j["available"], false);
    EXPECT_EQ(j["gone"], false);
  }
}

}  // namespace
}  // namespace sonitap::audio
