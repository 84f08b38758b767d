#include "audio/key_sounds/key_sound_rules.hpp"

#include <algorithm>
#include <cmath>

namespace sonitap::audio {

namespace {

// The variant of a sound to play: any at random, or one of the others than the last pick,
// each equally likely (the page's variant picker, draw for draw).
int pick(KeySoundTable& table, int choice, VariationRandom& random) {
  const SoundChoice& sound = table.sounds[static_cast<std::size_t>(choice)];
  const int n = static_cast<int>(sound.variants.size());
  if (n == 1) return 0;
  if (!sound.other) return std::min(n - 1, static_cast<int>(random.next() * n));
  int& last = table.last_pick[static_cast<std::size_t>(choice)];
  int index = static_cast<int>(random.next() * (last < 0 ? n : n - 1));
  if (last >= 0 && index >= last) index += 1;
  index = std::min(index, n - 1);
  last = index;
  return index;
}

const KeySound& mouse(const KeySoundTable& table, MouseSound kind) { return table.mouse[static_cast<std::size_t>(kind)]; }

}  // namespace

std::optional<VoiceStart> KeySoundRules::decide(KeySoundTable& table, const KeyInput& input,
                                                VariationRandom& random) {
  using Kind = KeyInput::Kind;
  switch (input.kind) {
    case Kind::KeyDown:
      if (held_.test(input.virtual_key)) return std::nullopt;
      held_.set(input.virtual_key);
      if (!table.enabled || input.silent) return std::nullopt;
      return start(table, table.keys[input.virtual_key], table.keys[input.virtual_key].press, random);
    case Kind::KeyUp: {
      if (!held_.test(input.virtual_key)) return std::nullopt;
      held_.reset(input.virtual_key);
      if (!table.enabled || input.silent) return std::nullopt;
      const KeySound& key = table.keys[input.virtual_key];
      // A release without a sound stays silent: no fallback tone.
      if (key.release < 0 || table.sounds[static_cast<std::size_t>(key.release)].variants.empty())
        return std::nullopt;
      return start(table, key, key.release, random);
    }
    case Kind::LeftButton:
    case Kind::RightButton: {
      held_buttons_.set(input.kind == Kind::LeftButton ? 0 : 1);
      if (!table.enabled || input.silent) return std::nullopt;
      const KeySound& m = mouse(table, input.kind == Kind::LeftButton ? MouseSound::Left : MouseSound::Right);
      return start(table, m, m.press, random);
    }
    case Kind::LeftButtonUp:
    case Kind::RightButtonUp: {
      // As a key's: only a button that went down here plays its release, and only its own.
      const std::size_t which = input.kind == Kind::LeftButtonUp ? 0 : 1;
      if (!held_buttons_.test(which)) return std::nullopt;
      held_buttons_.reset(which);
      if (!table.enabled || input.silent) return std::nullopt;
      const KeySound& m = mouse(table, which == 0 ? MouseSound::Left : MouseSound::Right);
      if (m.release < 0 || table.sounds[static_cast<std::size_t>(m.release)].variants.empty()) return std::nullopt;
      return start(table, m, m.release, random);
    }
    case Kind::WheelUp:
    case Kind::WheelDown: {
      // The throttle counts every step, sounded or not, as the page's does.
      if (last_wheel_ns_ != std::numeric_limits<std::int64_t>::min() &&
          input.time_ns - last_wheel_ns_ < table.wheel_throttle_ns)
        return std::nullopt;
      last_wheel_ns_ = input.time_ns;
      if (!table.enabled || input.silent) return std::nullopt;
      const KeySound& m = mouse(table, input.kind == Kind::WheelUp ? MouseSound::ScrollUp : MouseSound::ScrollDown);
      return start(table, m, m.press, random);
    }
  }
  return std::nullopt;
}

std::optional<VoiceStart> KeySoundRules::start(KeySoundTable& table, const KeySound& sound, int choice,
                                               VariationRandom& random) const {
  if (!sound.present) return std::nullopt;
  VoiceStart v;
  if (choice < 0 || table.sounds[static_cast<std::size_t>(choice)].variants.empty()) {
    // The fallback tone carries its own level and pitch.
    if (!sound.tone) return std::nullopt;
    v.buffer = sound.tone;
    v.panned = sound.tone_panned;
    v.pan = sound.tone_pan;
    return v;
  }
  const SoundVariant& variant = table.sounds[static_cast<std::size_t>(choice)].variants[pick(table, choice, random)];
  v.buffer = variant.buffer;
  v.offset = variant.offset;
  v.duration = variant.duration;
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
