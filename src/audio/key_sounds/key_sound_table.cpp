#include "audio/key_sounds/key_sound_table.hpp"

#include <algorithm>

#include "audio/service/audio_protocol.hpp"
#include "audio/wire_tokens.hpp"

namespace sonitap::audio {
namespace {

using Result = std::variant<std::unique_ptr<KeySoundTable>, std::string>;

// The line kinds this parser reads; the protocol's definition must list the same.
constexpr std::array<std::string_view, 3> kLineKinds{"sound", "key", "mouse"};

const AudioBuffer* hold(KeySoundTable& table, const KeySoundLookups& lookups, std::uint32_t id) {
  if (id == 0 || !lookups.buffer) return nullptr;
  SharedBuffer buffer = lookups.buffer(id);
  if (!buffer || buffer->length() == 0) return nullptr;
  table.owned.push_back(buffer);
  return buffer.get();
}

// "sound ID PICK VARIANT...": the arguments were checked against the protocol already.
bool read_sound(const Arguments& a, KeySoundTable& table, const KeySoundLookups& lookups) {
  if (a.id(0) != table.sounds.size() + 1) return false;  // ids count from 1 in order
  SoundChoice choice;
  choice.other = a.word(1) == 1;
  Tokens t(a.words[2]);
  for (std::string_view item = t.next(); !item.empty(); item = t.next()) {
    const auto v = read_variant(item);
    const AudioBuffer* buffer = hold(table, lookups, v->id(0));
    if (!buffer) continue;
    SoundVariant variant{buffer};
    if (v->given[1]) variant.offset = v->number(1);
    if (v->given[2]) variant.duration = v->number(2);
    choice.variants.push_back(variant);
  }
  table.sounds.push_back(std::move(choice));
  return true;
}

// A sound id of a key or mouse line: 0 is none, others must be defined above.
bool sound_index(const KeySoundTable& table, std::uint32_t id, int& index) {
  if (id > table.sounds.size()) return false;
  index = static_cast<int>(id) - 1;
  return true;
}

// The fields "GAIN RATE SPREAD PAN JITTER" from argument `first` on, then the tone's two.
void read_shape(const Arguments& a, std::size_t first, std::size_t tone, KeySoundTable& table,
                const KeySoundLookups& lookups, KeySound& sound) {
  sound.gain = static_cast<float>(a.number(first));
  sound.rate = static_cast<float>(a.number(first + 1));
  sound.rate_spread = static_cast<float>(a.number(first + 2));
  sound.panned = a.given[first + 3];
  sound.pan = sound.panned ? static_cast<float>(a.number(first + 3)) : 0.0f;
  sound.pan_jitter = static_cast<float>(a.number(first + 4));
  sound.tone = hold(table, lookups, a.id(tone));
  sound.tone_panned = a.given[tone + 1];
  sound.tone_pan = sound.tone_panned ? static_cast<float>(a.number(tone + 1)) : 0.0f;
  sound.present = true;
}

std::optional<MouseSound> to_mouse_sound(int word) {
  if (word < 0 || word > 3) return std::nullopt;
  return static_cast<MouseSound>(word);
}

}  // namespace

Result parse_key_sound_table(std::string_view text, const KeySoundLookups& lookups) {
  auto table = std::make_unique<KeySoundTable>();
  const KeyTableSpec& spec = key_table_spec();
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
      const auto a = verb == spec.header.name ? read_arguments(spec.header, t.rest()) : std::nullopt;
      if (!a) return where + ": expected \"keys BUS 0|1 0|1 WHEEL_MS\"";
      table->bus = a->id(0);
      table->enabled = a->word(1) == 1;
      table->capture = a->word(2) == 1;
      table->wheel_throttle_ns = static_cast<std::int64_t>(a->number(3) * 1e6);
      continue;
    }
    if (line.empty()) continue;
    const MessageSpec* kind = find_key_table_line(verb);
    if (!kind) return where + ": unknown entry";
    const auto a = read_arguments(*kind, t.rest());
    if (!a) return where + ": bad value";
    if (verb == "sound") {
      if (!read_sound(*a, *table, lookups)) return where + ": sound ids must count from 1";
      continue;
    }
    KeySound sound;
    if (verb == "key") {
      if (!sound_index(*table, a->id(6), sound.press) || !sound_index(*table, a->id(7), sound.release))
        return where + ": names a sound not defined above";
      read_shape(*a, 1, 8, *table, lookups, sound);
      const auto vk = lookups.virtual_key ? lookups.virtual_key(a->words[0]) : std::nullopt;
      if (!vk || *vk >= table->keys.size()) continue;  // a key this host never reports: nothing to play
      table->keys[*vk] = sound;
    } else {
      if (!sound_index(*table, a->id(6), sound.press) || !sound_index(*table, a->id(7), sound.release))
        return where + ": names a sound not defined above";
      read_shape(*a, 1, 8, *table, lookups, sound);
      table->mouse[static_cast<std::size_t>(*to_mouse_sound(a->word(0)))] = sound;
    }
  }
  if (line_number == 0) return std::string("key sound table: empty");
  table->last_pick.assign(table->sounds.size(), -1);
  return table;
}

std::vector<std::string> unhandled_key_table_lines() {
  std::vector<std::string> odd;
  for (const MessageSpec& line : key_table_spec().lines)
    if (std::find(kLineKinds.begin(), kLineKinds.end(), line.name) == kLineKinds.end()) odd.push_back(line.name);
  for (std::string_view kind : kLineKinds)
    if (!find_key_table_line(kind)) odd.emplace_back(kind);
  return odd;
}

}  // namespace sonitap::audio
