#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonitap::audio {

// The wire protocol of the page's audio messages, read from its one definition
// (ui/audio/native/audioProtocol.json, built into the program): every request and command
// with its arguments' types and limits. The parser reads arguments through it, so a bad
// argument is refused the same way whatever the command.
// Name: any word, kept as it is. Variants: the rest of the line, a list whose items are
// checked against the key sound table's variant fields.
enum class ArgType : std::uint8_t { Id, Number, Word, Text, Name, Variants };

struct ArgSpec {
  std::string name;
  ArgType type = ArgType::Id;
  double min = 0;
  double max = 0;
  bool optional = false;
  std::vector<std::string> values;  // Word: the accepted words, in order
  std::string none;                 // Number: a word that stands for no value (not given)
};

struct MessageSpec {
  std::string name;
  bool request = false;  // answered on its own; otherwise a command of a batch
  std::vector<ArgSpec> args;
};

// The arguments of one line, checked against their spec.
struct Arguments {
  static constexpr std::size_t kMax = 10;
  std::array<double, kMax> values{};  // Id and Number: the value; Word: its index in `values`
  std::array<bool, kMax> given{};
  std::array<std::string_view, kMax> words{};  // Name and Variants: the text as sent
  std::string_view text;  // the Text argument, if any

  std::uint32_t id(std::size_t i) const { return static_cast<std::uint32_t>(values[i]); }
  double number(std::size_t i) const { return values[i]; }
  int word(std::size_t i) const { return static_cast<int>(values[i]); }
};

// The key sound table's lines (the body of the "keys" request), from the same definition.
struct KeyTableSpec {
  MessageSpec header;
  std::vector<MessageSpec> lines;
  std::vector<ArgSpec> variant;  // the fields of one variant, joined by ':'
  double slice_fade_seconds = 0;
};

const std::vector<MessageSpec>& audio_protocol();
const KeyTableSpec& key_table_spec();
const MessageSpec* find_key_table_line(std::string_view name);
// A variant's fields ("20", "20:0.5", "20:0.5:0.12"); nothing when malformed or out of limits.
std::optional<Arguments> read_variant(std::string_view item);
const MessageSpec* find_message(std::string_view name);
// Reads the arguments after a message's name; nothing when one is missing, malformed, out
// of its limits, or when words are left over.
std::optional<Arguments> read_arguments(const MessageSpec& spec, std::string_view rest);

}  // namespace sonitap::audio
