#include "audio/key_sound_table.hpp"

#include <cmath>

#include "audio/wire_tokens.hpp"

namespace sonitap::audio {
namespace {

using Result = std::variant<std::unique_ptr<KeySoundTable>, std::string>;

std::optional<MouseSound> to_mouse_sound(std::string_view t) {
  if (t == "left") return MouseSound::Left;
  if (t == "right") return MouseSound::Right;
  if (t == "scroll-up") return MouseSound::ScrollUp;
  if (t == "scroll-down") return MouseSound::ScrollDown;
  return std::nullopt;
}

std::optional<float> in_range(std::string_view t, double low, double high) {
  const auto v = to_number(t);
  if (!v || !std::isfinite(*v) || *v < low || *v > high) return std::nullopt;
  return static_cast<float>(*v);
}

// "-" (no panner) or a position in [-1, 1].
bool read_pan(std::string_view t, bool& panned, float& pan) {
  if (t == "-") {
    panned = false;
    return true;
  }
  const auto v = in_range(t, -1, 1);
  if (!v) return false;
  panned = true;
  pan = *v;
  return true;
}

const AudioBuffer* hold(KeySoundTable& table, const KeySoundLookups& lookups, std::uint32_t id) {
  if (id == 0 || !lookups.buffer) return nullptr;
  SharedBuffer buffer = lookups.buffer(id);
  if (!buffer || buffer->length() == 0) return nullptr;
  table.owned.push_back(buffer);
  return buffer.get();
}

// Reads "GAIN RATE SPREAD PAN JITTER TONE TONE_PAN BUF..." into `sound`; false when malformed.
bool read_sound(Tokens& t, KeySoundTable& table, const KeySoundLookups& lookups, KeySound& sound) {
  const auto gain = in_range(t.next(), 0, 4);
  const auto rate = in_range(t.next(), 1.0 / 16, 16);
  const auto spread = in_range(t.next(), 0, 0.9);
  if (!gain || !rate || !spread) return false;
  if (!read_pan(t.next(), sound.panned, sound.pan)) return false;
  const auto jitter = in_range(t.next(), 0, 1);
  const auto tone = to_id(t.next());
  if (!jitter || !tone || !read_pan(t.next(), sound.tone_panned, sound.tone_pan)) return false;
  sound.gain = *gain;
  sound.rate = *rate;
  sound.rate_spread = *spread;
  sound.pan_jitter = *jitter;
  sound.tone = hold(table, lookups, *tone);
  sound.variation_count = 0;
  int listed = 0;
  for (std::string_view word = t.next(); !word.empty(); word = t.next()) {
    const auto id = to_id(word);
    if (!id || ++listed > KeySound::kMaxVariations) return false;
    if (const AudioBuffer* b = hold(table, lookups, *id)) sound.variations[sound.variation_count++] = b;
  }
  sound.present = true;
  return true;
}

}  // namespace

Result parse_key_sound_table(std::string_view text, const KeySoundLookups& lookups) {
  auto table = std::make_unique<KeySoundTable>();
  std::size_t line_number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    const std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++line_number;
    Tokens t(line);
    const std::string_view verb = t.next();
    const std::string where = "key sound table line " + std::to_string(line_number);
    if (line_number == 1) {
      const auto bus = to_id(t.next());
      const std::string_view enabled = t.next();
      const std::string_view capture = t.next();
      const auto wheel_ms = in_range(t.next(), 0, 1000);
      if (verb != "keys" || !bus || (enabled != "0" && enabled != "1") || (capture != "0" && capture != "1") ||
          !wheel_ms || !t.rest().empty())
        return where + ": expected \"keys BUS 0|1 0|1 WHEEL_MS\"";
      table->bus = *bus;
      table->enabled = enabled == "1";
      table->capture = capture == "1";
      table->wheel_throttle_ns = static_cast<std::int64_t>(double(*wheel_ms) * 1e6);
      continue;
    }
    if (line.empty()) continue;
    KeySound* sound = nullptr;
    if (verb == "key") {
      const std::string_view code = t.next();
      const auto vk = lookups.virtual_key ? lookups.virtual_key(code) : std::nullopt;
      if (!vk) continue;  // a key this host never reports: nothing to play
      if (*vk >= table->keys.size()) continue;
      sound = &table->keys[*vk];
    } else if (verb == "mouse") {
      const auto kind = to_mouse_sound(t.next());
      if (!kind) return where + ": unknown mouse sound";
      sound = &table->mouse[static_cast<std::size_t>(*kind)];
    } else {
      return where + ": unknown entry";
    }
    if (!read_sound(t, *table, lookups, *sound)) return where + ": bad value";
  }
  if (line_number == 0) return std::string("key sound table: empty");
  return table;
}

}  // namespace sonitap::audio
