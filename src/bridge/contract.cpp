#include "bridge/contract.hpp"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "bridge/contract_text.hpp"

namespace sonitap {
namespace {

using nlohmann::json;

ArgumentKind argument_kind(const std::string& text) {
  if (text == "boolean") return ArgumentKind::Boolean;
  if (text == "string") return ArgumentKind::String;
  if (text == "string-list") return ArgumentKind::StringList;
  if (text == "profile-list") return ArgumentKind::ProfileList;
  throw std::runtime_error("unknown argument kind \"" + text + "\"");
}

bool has_type(const json& value, std::string_view type) {
  if (type == "any") return true;
  if (type == "boolean") return value.is_boolean();
  if (type == "number") return value.is_number();
  if (type == "string") return value.is_string();
  if (type == "object") return value.is_object();
  if (type == "array") return value.is_array();
  return false;
}

constexpr std::string_view kFieldTypes[] = {"any", "boolean", "number", "string", "object", "array"};

}  // namespace

const ContractCommand* BridgeContract::command(std::string_view name) const {
  for (const ContractCommand& c : commands)
    if (c.name == name) return &c;
  return nullptr;
}

const ContractEvent* BridgeContract::event(std::string_view name) const {
  for (const ContractEvent& e : events)
    if (e.name == name) return &e;
  return nullptr;
}

BridgeContract parse_bridge_contract(std::string_view json_text) {
  const json root = json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (!root.is_object()) throw std::runtime_error("the bridge contract is not a JSON object");
  BridgeContract contract;
  try {
    contract.list_limit = root.at("listLimit").get<std::size_t>();
    if (contract.list_limit == 0) throw std::runtime_error("the bridge contract's listLimit is 0");
    for (const json& c : root.at("commands")) {
      ContractCommand command{c.at("name").get<std::string>(), std::nullopt};
      if (c.contains("argument")) {
        const json& a = c.at("argument");
        command.argument = ContractArgument{a.at("name").get<std::string>(), argument_kind(a.at("kind").get<std::string>())};
      }
      if (contract.command(command.name)) throw std::runtime_error("command \"" + command.name + "\" appears twice");
      contract.commands.push_back(std::move(command));
    }
    for (const json& e : root.at("events")) {
      ContractEvent event{e.at("name").get<std::string>(), e.at("from").get<std::string>(), {}};
      if (event.from != "host" && event.from != "page")
        throw std::runtime_error("event \"" + event.name + "\" comes from neither host nor page");
      for (const auto& [name, type] : e.at("fields").items()) {
        ContractField field{name, type.get<std::string>(), name.ends_with('?')};
        if (field.optional) field.name.pop_back();
        if (std::find(std::begin(kFieldTypes), std::end(kFieldTypes), field.type) == std::end(kFieldTypes))
          throw std::runtime_error("field \"" + field.name + "\" of \"" + event.name + "\" has an unknown type");
        event.fields.push_back(std::move(field));
      }
      if (contract.event(event.name)) throw std::runtime_error("event \"" + event.name + "\" appears twice");
      contract.events.push_back(std::move(event));
    }
  } catch (const json::exception& error) {
    throw std::runtime_error(std::string("the bridge contract does not read: ") + error.what());
  }
  return contract;
}

const BridgeContract& bridge_contract() {
  static const BridgeContract contract = parse_bridge_contract(kBridgeContractJson);
  return contract;
}

std::vector<std::string> payload_problems(const ContractEvent& event, std::string_view payload) {
  std::vector<std::string> problems;
  const json value = json::parse(payload, nullptr, /*allow_exceptions=*/false);
  if (!value.is_object()) return {"the payload of \"" + event.name + "\" is not a JSON object"};
  for (const ContractField& field : event.fields) {
    const auto it = value.find(field.name);
    if (it == value.end()) {
      if (!field.optional) problems.push_back("\"" + field.name + "\" is missing");
    } else if (!has_type(*it, field.type)) {
      problems.push_back("\"" + field.name + "\" is not of type " + field.type);
    }
  }
  for (const auto& [name, unused] : value.items()) {
    const bool known = std::any_of(event.fields.begin(), event.fields.end(),
                                   // Captured by name: clang 15 cannot capture a structured binding.
                                   [&, &name = name](const ContractField& f) { return f.name == name; });
    if (!known) problems.push_back("\"" + name + "\" is not a field of \"" + event.name + "\"");
  }
  return problems;
}

}  // namespace sonitap
