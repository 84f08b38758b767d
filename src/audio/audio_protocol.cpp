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
  return ArgType::Id;
}

std::vector<MessageSpec> load() {
  const auto json = nlohmann::json::parse(kAudioProtocolJson);
  std::vector<MessageSpec> specs;
  for (const char* group : {"requests", "commands"}) {
    for (const auto& m : json.at(group)) {
      MessageSpec spec{m.at("name").get<std::string>(), std::string_view(group) == "requests", {}};
      for (const auto& a : m.at("args")) {
        ArgSpec arg;
        arg.name = a.at("name").get<std::string>();
        arg.type = to_type(a.at("type").get<std::string>());
        const bool id = arg.type == ArgType::Id;
        arg.min = a.value("min", id ? 0.0 : -std::numeric_limits<double>::infinity());
        arg.max = a.value("max", id ? double(std::numeric_limits<std::uint32_t>::max())
                                    : std::numeric_limits<double>::infinity());
        arg.optional = a.value("optional", false);
        arg.values = a.value("values", std::vector<std::string>{});
        spec.args.push_back(std::move(arg));
      }
      specs.push_back(std::move(spec));
    }
  }
  return specs;
}

}  // namespace

const std::vector<MessageSpec>& audio_protocol() {
  static const std::vector<MessageSpec> specs = load();
  return specs;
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
    const std::string_view word = t.next();
    if (word.empty()) {
      if (!arg.optional) return std::nullopt;
      continue;
    }
    double value = 0;
    if (arg.type == ArgType::Word) {
      std::size_t k = 0;
      while (k < arg.values.size() && arg.values[k] != word) ++k;
      if (k == arg.values.size()) return std::nullopt;
      value = double(k);
    } else {
      std::optional<double> parsed;
      if (arg.type == ArgType::Id) {
        if (const auto id = to_id(word)) parsed = double(*id);
      } else {
        parsed = to_number(word);
      }
      if (!parsed || std::isnan(*parsed) || *parsed < arg.min || *parsed > arg.max) return std::nullopt;
      value = *parsed;
    }
    out.values[i] = value;
    out.given[i] = true;
  }
  if (!t.rest().empty()) return std::nullopt;
  return out;
}

}  // namespace sonitap::audio
