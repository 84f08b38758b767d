#pragma once

// The bridge between the pages and the host as ui/shell/bridgeContract.json defines it (the
// build embeds the file): every command with its argument, every event with who emits it
// and its payload's fields. The command table takes its arguments from here; the tests
// check the handlers, the event names and the payloads against it.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sonitap {

enum class ArgumentKind { Boolean, String, StringList, ProfileList };

struct ContractArgument {
  std::string name;
  ArgumentKind kind;
};

struct ContractCommand {
  std::string name;
  std::optional<ContractArgument> argument;  // empty: takes none
};

struct ContractField {
  std::string name;
  std::string type;  // boolean, number, string, object, array or any
  bool optional = false;
};

struct ContractEvent {
  std::string name;
  std::string from;  // "host" or "page"
  std::vector<ContractField> fields;
};

struct BridgeContract {
  std::vector<ContractCommand> commands;
  std::size_t list_limit = 0;  // most items of a list argument the host takes
  std::vector<ContractEvent> events;

  const ContractCommand* command(std::string_view name) const;
  const ContractEvent* event(std::string_view name) const;
};

// The embedded contract, read once. A file that does not read is a build fault: it throws
// std::runtime_error naming the problem (the tests read it first).
const BridgeContract& bridge_contract();

// Reads a contract text; throws std::runtime_error naming the first problem.
BridgeContract parse_bridge_contract(std::string_view json_text);

// What is wrong with `payload` (a JSON text) as the payload of `event`: fields missing, of
// another type or not in the contract. Empty when it fits.
std::vector<std::string> payload_problems(const ContractEvent& event, std::string_view payload);

}  // namespace sonitap
