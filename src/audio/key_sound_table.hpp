#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/audio_buffer.hpp"
#include "audio/lockfree_stack.hpp"

namespace sonitap::audio {

// Everything that decides the sound of one key or mouse action, as the page prepared it:
// the page keeps the classification and the pan tables and sends only their results.
struct KeySound {
  static constexpr int kMaxVariations = 8;
  bool present = false;
  std::array<const AudioBuffer*, kMaxVariations> variations{};  // one is picked at random
  int variation_count = 0;
  float gain = 1;
  float rate = 1;         // base playback rate
  float rate_spread = 0;  // the rate varies by up to ± this fraction of itself
  bool panned = false;
  float pan = 0;
  float pan_jitter = 0;   // samples only: ± half of this around `pan`
  // Played when no variation is loaded: the page's oscillator recipe rendered once.
  const AudioBuffer* tone = nullptr;
  bool tone_panned = false;
  float tone_pan = 0;
};

enum class MouseSound : std::uint8_t { Left, Right, ScrollUp, ScrollDown };

// The immutable table the render thread plays from. Built on the control side, handed to
// the render thread whole, and handed back once no voice reads it any more.
struct KeySoundTable final : Handoff {
  std::uint32_t bus = 0;  // the page's node the voices feed: its volume and reverb apply
  bool enabled = true;    // sound on
  bool capture = true;    // system-wide capture wanted
  std::int64_t wheel_throttle_ns = 35'000'000;
  std::array<KeySound, 256> keys{};  // by virtual-key code
  std::array<KeySound, 4> mouse{};   // by MouseSound
  std::vector<SharedBuffer> owned;   // keeps every buffer above alive

  // Render thread only.
  int voices = 0;
  bool retired = false;
};

// What the table parser needs from its surroundings.
struct KeySoundLookups {
  std::function<SharedBuffer(std::uint32_t buffer_id)> buffer;           // null when unknown
  std::function<std::optional<std::uint16_t>(std::string_view code)> virtual_key;  // web key code
};

// Parses the body of the "keys" request: the header line "keys BUS ENABLED CAPTURE WHEEL_MS"
// and one line per sound,
//   key CODE GAIN RATE SPREAD PAN JITTER TONE TONE_PAN BUF...
//   mouse left|right|scroll-up|scroll-down GAIN RATE SPREAD PAN JITTER TONE TONE_PAN BUF...
// PAN and TONE_PAN are "-" for no panner; TONE and BUF are buffer ids (TONE 0: none). A
// buffer id the host does not hold is skipped (the page's load failed). Anything out of
// range refuses the whole table with the reason.
std::variant<std::unique_ptr<KeySoundTable>, std::string> parse_key_sound_table(std::string_view text,
                                                                                const KeySoundLookups& lookups);

}  // namespace sonitap::audio
