#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "audio/audio_buffer.hpp"
#include "audio/lockfree_stack.hpp"

namespace sonitap::audio {

// One variant of a sound: the whole buffer, or the part from `offset` lasting `duration`
// seconds of buffer time (a slice of a pack's one recording).
struct SoundVariant {
  const AudioBuffer* buffer = nullptr;
  double offset = 0;
  double duration = std::numeric_limits<double>::infinity();
};

// A sound's variants, one picked per play: at random, or (`other`) never the one picked
// last time when there are several.
struct SoundChoice {
  std::vector<SoundVariant> variants;  // those the host holds the buffers of
  bool other = false;
};

// Everything that decides the sound of one key or mouse action, as the page prepared it:
// the page keeps the classification, the pan tables and a pack's stand-ins and sends only
// their results.
struct KeySound {
  bool present = false;
  int press = -1;    // index into the table's sounds; -1: none
  int release = -1;  // played when the key or button goes up
  float gain = 1;
  float rate = 1;         // base playback rate
  float rate_spread = 0;  // the rate varies by up to ± this fraction of itself
  bool panned = false;
  float pan = 0;
  float pan_jitter = 0;   // samples only: ± half of this around `pan`
  // Played when the press has no variant the host holds: the page's oscillator recipe rendered once.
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
  std::vector<SoundChoice> sounds;
  std::vector<SharedBuffer> owned;   // keeps every buffer above alive

  // Render thread only.
  std::vector<int> last_pick;  // per sound, -1 before its first pick (sized by the parser)
  int voices = 0;
  bool retired = false;
};

// What the table parser needs from its surroundings.
struct KeySoundLookups {
  std::function<SharedBuffer(std::uint32_t buffer_id)> buffer;           // null when unknown
  std::function<std::optional<std::uint16_t>(std::string_view code)> virtual_key;  // web key code
};

// Parses the body of the "keys" request, whose lines are defined in the protocol's
// "keyTable" (audioProtocol.json): the header "keys BUS ENABLED CAPTURE WHEEL_MS", then
//   sound ID any|other BUF[:OFFSET[:DURATION]]...
//   key CODE GAIN RATE SPREAD PAN JITTER PRESS RELEASE TONE TONE_PAN
//   mouse left|right|scroll-up|scroll-down GAIN RATE SPREAD PAN JITTER PRESS RELEASE TONE TONE_PAN
// PAN and TONE_PAN are "-" for no panner; PRESS and RELEASE name sounds (0: none); TONE is a
// buffer id (0: none). A buffer id the host does not hold is skipped (the page's load
// failed), as is a key code this host never reports. Anything out of range refuses the
// whole table with the reason.
std::variant<std::unique_ptr<KeySoundTable>, std::string> parse_key_sound_table(std::string_view text,
                                                                                const KeySoundLookups& lookups);

// The table's line kinds the parser reads that the protocol does not define, and those it
// defines that the parser does not read (both empty when the two agree).
std::vector<std::string> unhandled_key_table_lines();

}  // namespace sonitap::audio
