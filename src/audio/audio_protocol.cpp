#include "audio/audio_protocol.hpp"

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <unordered_map>

#include "audio/audio_protocol_text.hpp"
#include "audio/wire_tokens.hpp"

namespace sonitap::audio {
namespace {

ArgType to_type(const std::string& t) {
  if (t == "number") return ArgType::Number;
  if (t == "word") return ArgType::Word;
  if (t == "text") return ArgType::Text;
  if (t == "name") return ArgType::Name;
  if (t == "variants") return ArgType::Variants;
  return ArgType::Id;
}

ArgSpec to_arg(const nlohmann::json& a) {
  ArgSpec arg;
  arg.name = a.at("name").get<std::string>();
  arg.type = to_type(a.at("type").get<std::string>());
  const bool id = arg.type == ArgType::Id;
  arg.min = a.value("min", id ? 0.0 : -std::numeric_limits<double>::infinity());
  arg.max = a.value("max", id ? double(std::numeric_limits<std::uint32_t>::max())
                              : std::numeric_limits<double>::infinity());
  arg.optional = a.value("optional", false);
  arg.values = a.value("values", std::vector<std::string>{});
  arg.none = a.value("none", std::string{});
  return arg;
}

MessageSpec to_message(const nlohmann::json& m, bool request) {
  MessageSpec spec{m.at("name").get<std::string>(), request, {}};
  for (const auto& a : m.at("args")) spec.args.push_back(to_arg(a));
  return spec;
}

std::vector<MessageSpec> load() {
  const auto json = nlohmann::json::parse(kAudioProtocolJson);
  std::vector<MessageSpec> specs;
  for (const char* group : {"requests", "commands"}) {
    for (const auto& m : json.at(group)) specs.push_back(to_message(m, std::string_view(group) == "requests"));
  }
  return specs;
}

KeyTableSpec load_key_table() {
  const auto json = nlohmann::json::parse(kAudioProtocolJson).at("keyTable");
  KeyTableSpec spec;
  spec.header = to_message(json.at("header"), false);
  for (const auto& m : json.at("lines")) spec.lines.push_back(to_message(m, false));
  for (const auto& a : json.at("variant")) spec.variant.push_back(to_arg(a));
  spec.slice_fade_seconds = json.at("sliceFadeSeconds").get<double>();
  return spec;
}

// One Id or Number word against its limits.
std::optional<double> read_value(const ArgSpec& arg, std::string_view word) {
  std::optional<double> parsed;
  if (arg.type == ArgType::Id) {
    if (const auto id = to_id(word)) parsed = double(*id);
  } else {
    parsed = to_number(word);
  }
  if (!parsed || std::isnan(*parsed) || *parsed < arg.min || *parsed > arg.max) return std::nullopt;
  return parsed;
}

bool valid_variants(const ArgSpec& arg, std::string_view list) {
  Tokens t(list);
  double count = 0;
  for (std::string_view item = t.next(); !item.empty(); item = t.next())
    if (++count > arg.max || !read_variant(item)) return false;
  return true;
}

}  // namespace

const std::vector<MessageSpec>& audio_protocol() {
  static const std::vector<MessageSpec> specs = load();
  return specs;
}

const KeyTableSpec& key_table_spec() {
  static const KeyTableSpec spec = load_key_table();
  return spec;
}

const MessageSpec* find_key_table_line(std::string_view name) {
  for (const MessageSpec& spec : key_table_spec().lines)
    if (spec.name == name) return &spec;
  return nullptr;
}

std::optional<Arguments> read_variant(std::string_view item) {
  const auto& fields = key_table_spec().variant;
  Arguments out;
  for (std::size_t i = 0; i < fields.size() && i < Arguments::kMax; ++i) {
    if (item.empty()) {
      if (!fields[i].optional) return std::nullopt;
      continue;
    }
    const std::size_t end = item.find(':');
    const auto value = read_value(fields[i], item.substr(0, end));
    if (!value) return std::nullopt;
    out.values[i] = *value;
    out.given[i] = true;
    item.remove_prefix(end == std::string_view::npos ? item.size() : end + 1);
    if (end != std::string_view::npos && item.empty()) return std::nullopt;  // a trailing ':'
  }
  if (!item.empty()) return std::nullopt;
  return out;
}

const MessageSpec* find_message(std::string_view name) {
  static const auto index = [] {
    std::unordered_map<std::string_view, const MessageSpec*> map;
    for (const MessageSpec& spec : audio_protocol()) map.emplace(spec.name, &spec);
    return map;
  }();
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

std::optional<Arguments> read_arguments(const MessageSpec& spec, std::string_view rest) {
  Arguments out;
  Tokens t(rest);
  for (std::size_t i = 0; i < spec.args.size() && i < Arguments::kMax; ++i) {
    const ArgSpec& arg = spec.args[i];
    if (arg.type == ArgType::Text) {
      out.text = t.rest();
      out.given[i] = !out.text.empty();
      if (!out.given[i] && !arg.optional) return std::nullopt;
      return out;  // the text is the rest of the line
    }
    if (arg.type == ArgType::Variants) {
      out.words[i] = t.rest();
      out.given[i] = !out.words[i].empty();
      if (!valid_variants(arg, out.words[i])) return std::nullopt;
      return out;  // the list is the rest of the line
    }
    const std::string_view word = t.next();
    if (word.empty()) {
      if (!arg.optional) return std::nullopt;
      continue;
    }
    if (!arg.none.empty() && word == arg.none) continue;  // stands for no value
    double value = 0;
    if (arg.type == ArgType::Name) {
      out.words[i] = word;
    } else if (arg.type == ArgType::Word) {
      std::size_t k = 0;
      while (k < arg.values.size() && arg.values[k] != word) ++k;
      if (k == arg.values.size()) return std::nullopt;
      value = double(k);
    } else {
      const auto parsed = read_value(arg, word);
      if (!parsed) return std::nullopt;
      value = *parsed;
    }
    out.values[i] = value;
    out.given[i] = true;
  }
  if (!t.rest().empty()) return std::nullopt;
  return out;
}

}  // namespace sonitap::audio
