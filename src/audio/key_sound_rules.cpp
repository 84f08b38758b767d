#include "audio/key_sound_rules.hpp"

#include <algorithm>
#include <cmath>

namespace sonitap::audio {

std::optional<VoiceStart> KeySoundRules::decide(const KeySoundTable& table, const KeyInput& input,
                                                VariationRandom& random) {
  using Kind = KeyInput::Kind;
  switch (input.kind) {
    case Kind::KeyDown:
      if (held_.test(input.virtual_key)) return std::nullopt;
      held_.set(input.virtual_key);
      if (!table.enabled || input.silent) return std::nullopt;
      return start(table.keys[input.virtual_key], random);
    case Kind::KeyUp:
      held_.reset(input.virtual_key);
      return std::nullopt;
    case Kind::LeftButton:
    case Kind::RightButton:
      if (!table.enabled || input.silent) return std::nullopt;
      return start(table.mouse[static_cast<std::size_t>(input.kind == Kind::LeftButton ? MouseSound::Left
                                                                                       : MouseSound::Right)],
                   random);
    case Kind::WheelUp:
    case Kind::WheelDown: {
      // The throttle counts every step, sounded or not, as the page's does.
      if (last_wheel_ns_ != std::numeric_limits<std::int64_t>::min() &&
          input.time_ns - last_wheel_ns_ < table.wheel_throttle_ns)
        return std::nullopt;
      last_wheel_ns_ = input.time_ns;
      if (!table.enabled || input.silent) return std::nullopt;
      return start(table.mouse[static_cast<std::size_t>(input.kind == Kind::WheelUp ? MouseSound::ScrollUp
                                                                                    : MouseSound::ScrollDown)],
                   random);
    }
  }
  return std::nullopt;
}

std::optional<VoiceStart> KeySoundRules::start(const KeySound& sound, VariationRandom& random) const {
  if (!sound.present) return std::nullopt;
  VoiceStart v;
  if (sound.variation_count == 0) {
    // The fallback tone carries its own level and pitch.
    if (!sound.tone) return std::nullopt;
    v.buffer = sound.tone;
    v.panned = sound.tone_panned;
    v.pan = sound.tone_pan;
    return v;
  }
  const auto pick = std::min(sound.variation_count - 1, static_cast<int>(random.next() * sound.variation_count));
  v.buffer = sound.variations[pick];
  v.gain = sound.gain;
  v.rate = sound.rate;
  if (sound.rate_spread > 0) v.rate += static_cast<float>((random.next() - 0.5) * 2 * sound.rate_spread * sound.rate);
  v.panned = sound.panned;
  if (sound.panned) {
    v.pan = sound.pan;
    if (sound.pan_jitter > 0) v.pan += static_cast<float>((random.next() - 0.5) * sound.pan_jitter);
    v.pan = std::clamp(v.pan, -1.0f, 1.0f);
  }
  return v;
}

}  // namespace sonitap::audio
