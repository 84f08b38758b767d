#pragma once

// The page's audio facility as the harnesses drive it: the service on an output without a
// device, a bus (2 -> out), two page-made samples (20, 21) and a fallback tone (30), then the
// listener's input played and rendered.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "audio/output/null_output.hpp"
#include "audio/service/base64.hpp"
#include "audio/service/host_audio_service.hpp"
#include "keys/web_key_codes.hpp"

namespace sonitap::fuzz {

class AudioRig {
 public:
  AudioRig() {
    auto out = std::make_unique<audio::NullOutput>();
    output_ = out.get();
    service_ = std::make_unique<audio::HostAudioService>(
        [](std::string_view) -> std::optional<std::vector<std::uint8_t>> { return std::nullopt; },
        std::move(out), 44100, nullptr, [](std::string_view code) -> std::optional<std::uint16_t> {
          for (const auto& [vk, web] : keys::KEY_CODE_TABLE)
            if (web == code) return vk;
          return std::nullopt;
        });
    send("open");
    send("create 2 gain\nset 2 gain 1\nconnect 2 0");
    send(upload(20, 0.3f) + "\n" + upload(21, 0.2f) + "\ntone 30 square 800 0.15 0.03");
  }

  audio::HostAudioService::Reply send(std::string_view message) { return service_->handle_and_wait(message); }

  // Presses and releases a few keys, the buttons and the wheel, rendering in between.
  void play() {
    using Event = capture::InputEvent;
    using Kind = Event::Kind;
    auto& input = service_->key_sound_input();
    for (std::uint16_t vk : {0x41, 0x0D, 0x20}) {
      input.sound({.kind = Kind::KeyPress, .virtual_key = vk}, false);
      render();
      input.sound({.kind = Kind::KeyRelease, .virtual_key = vk}, false);
    }
    input.sound({.kind = Kind::ButtonPress, .button = Event::Button::Left}, false);
    input.sound({.kind = Kind::ButtonPress, .button = Event::Button::Right}, false);
    input.sound({.kind = Kind::Wheel, .delta_y = 1}, false);
    input.sound({.kind = Kind::Wheel, .delta_y = -1}, false);
    render();
  }

  void render() { output_->pull(512); }

 private:
  static std::string upload(std::uint32_t id, float level) {
    const std::vector<float> samples(2205, level);
    return "upload " + std::to_string(id) + " 1 2205 44100 " +
           audio::base64_encode(reinterpret_cast<const std::uint8_t*>(samples.data()),
                                samples.size() * sizeof(float));
  }

  audio::NullOutput* output_ = nullptr;
  std::unique_ptr<audio::HostAudioService> service_;
};

}  // namespace sonitap::fuzz
