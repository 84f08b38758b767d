#include "commands.hpp"

#include <array>
#include <nlohmann/json.hpp>
#include <string>

#include "autostart.hpp"
#include "capture/capture_service.hpp"
#include "host.hpp"

namespace sonitap {
namespace {

using nlohmann::json;

constexpr std::string_view kWindowStateChange = "window-state-change";

// Why a command was refused before it ran.
struct CommandError {
  enum class Kind { UnknownCommand, ArgumentsNotObject, MissingArgument, NotBoolean, NotString, NoState, NoPacks, NoSuchPack };
  Kind kind;
  std::string_view argument{};
  std::string_view found{};  // NotBoolean: the JSON type that was sent
};

// The one place where a refusal becomes the text the page's promise is rejected with.
std::string error_text(std::string_view command, const CommandError& error) {
  const std::string cmd = "command \"" + std::string(command) + "\"";
  const std::string arg = "argument \"" + std::string(error.argument) + "\"";
  switch (error.kind) {
    case CommandError::Kind::UnknownCommand:
      return cmd + " not found";
    case CommandError::Kind::ArgumentsNotObject:
      return "invalid arguments for " + cmd + ": expected a JSON object";
    case CommandError::Kind::MissingArgument:
      return "invalid " + arg + " for " + cmd + ": missing required " +
             (error.found.empty() ? std::string("boolean") : std::string(error.found));
    case CommandError::Kind::NotBoolean:
      return "invalid " + arg + " for " + cmd + ": expected a boolean, found " +
             std::string(error.found);
    case CommandError::Kind::NotString:
      return "invalid " + arg + " for " + cmd + ": expected a string, found " + std::string(error.found);
    case CommandError::Kind::NoState:
      return "application state is not available to " + cmd;
    case CommandError::Kind::NoPacks:
      return "sound packs are not available to " + cmd;
    case CommandError::Kind::NoSuchPack:
      return "no installed pack \"" + std::string(error.found) + "\" for " + cmd;
  }
  return cmd + " failed";
}

struct Context {
  shell::App& app;
  shell::Window& caller;
  AppState* state;  // never null for commands that declare they need it
};

// A sound pack command: at most one argument, a required JSON string.
struct PackCommand {
  std::string_view name;
  std::string_view argument;  // empty: takes no argument
  std::optional<CommandError> (*run)(const Context&, PackLibrary&, const std::string& argument, std::string& reply);
};

// One command: at most one argument, always a required JSON boolean. Effects ignore the
// results of window operations and emissions, so only commands that touch files can fail
// once past decoding; they answer with the message to show.
struct Command {
  std::string_view name;
  std::string_view argument;  // empty: takes no argument
  bool needs_state;
  shell::Reply (*run)(const Context&, bool argument);
};

const shell::Reply kNull = shell::Reply::value("null");

// The switch's state as the page shows it, or the message explaining why it is off.
shell::Reply autostart_reply(const autostart::Outcome& outcome) {
  if (outcome.error) return shell::Reply::error(*outcome.error);
  return shell::Reply::value(outcome.enabled ? "true" : "false");
}

constexpr std::string_view kNoAutostartFolder =
    "Start with Desktop is not available: no home folder or XDG_CONFIG_HOME is set.";

const std::array<Command, 9> kCommands{{
    {"window_minimize",
     {},
     false,
     [](const Context& c, bool) {
       c.caller.minimize();
       c.app.emit(kWindowStateChange, R"({"minimized":true})");
       return kNull;
     }},
    {"window_toggle_maximize",
     {},
     false,
     [](const Context& c, bool) {
       if (c.caller.is_maximized().value_or(false)) {
         c.caller.unmaximize();
       } else {
         c.caller.maximize();
       }
       c.app.emit(kWindowStateChange, R"({"minimized":false})");
       return kNull;
     }},
    {"window_close", "keepMiniKeyboardOpen", true,
     [](const Context& c, bool keep) {
       c.state->keepMiniKeyboardOnClose.store(keep, std::memory_order_relaxed);
       close_main_window(c.app, c.caller, *c.state);
       return kNull;
     }},
    {"set_keep_mini_keyboard_on_close", "enabled", true,
     [](const Context& c, bool enabled) {
       c.state->keepMiniKeyboardOnClose.store(enabled, std::memory_order_relaxed);
       return kNull;
     }},
    {"set_mini_keyboard_overlay_visible", "visible", false,
     [](const Context& c, bool visible) {
       if (c.state) c.state->miniKeyboardOverlayVisible.store(visible, std::memory_order_relaxed);
       if (shell::Window* overlay = c.app.window(shell::kOverlayWindow)) {
         visible ? overlay->show() : overlay->hide();
       }
       return kNull;
     }},
    {"get_hook_state",
     {},
     true,
     [](const Context& c, bool) {
       return shell::Reply::value(capture::hook_state_json(*c.state));
     }},
    {"set_global_capture", "enabled", true,
     [](const Context& c, bool enabled) {
       c.state->globalCapture.store(enabled, std::memory_order_relaxed);
       capture::emit_capture_state(c.app, enabled);
       return kNull;
     }},
    {"get_start_with_desktop",
     {},
     false,
     [](const Context&, bool) {
       const auto entry = autostart::user_entry_path();
       if (!entry) return shell::Reply::error(std::string(kNoAutostartFolder));
       return autostart_reply(autostart::read(*entry));
     }},
    {"set_start_with_desktop", "enabled", false,
     [](const Context&, bool enabled) {
       const auto entry = autostart::user_entry_path();
       if (!entry) return shell::Reply::error(std::string(kNoAutostartFolder));
       if (!enabled) return autostart_reply(autostart::disable(*entry));
       const auto program = autostart::running_program();
       if (!program)
         return shell::Reply::error(
             "Could not turn on Start with Desktop: the program's own file "
             "cannot be found.");
       return autostart_reply(autostart::enable(*entry, *program));
     }},
}};

const std::array<PackCommand, 3> kPackCommands{{
    {"list_packs", {},
     [](const Context&, PackLibrary& packs, const std::string&, std::string& reply) -> std::optional<CommandError> {
       reply = packs.list_json();
       return std::nullopt;
     }},
    // Opens the file chooser and answers at once; the outcome arrives as the packs-changed event.
    {"import_pack", {},
     [](const Context& c, PackLibrary& packs, const std::string&, std::string& reply) -> std::optional<CommandError> {
       reply = packs.import_chosen(c.app, c.caller) ? "true" : "false";
       return std::nullopt;
     }},
    {"remove_pack", "folder",
     [](const Context& c, PackLibrary& packs, const std::string& folder,
        std::string& reply) -> std::optional<CommandError> {
       if (!packs.remove(c.app, folder)) return CommandError{CommandError::Kind::NoSuchPack, "folder", "?"};
       reply = packs.list_json();
       return std::nullopt;
     }},
}};

const PackCommand* find_pack_command(std::string_view name) {
  for (const PackCommand& command : kPackCommands)
    if (command.name == name) return &command;
  return nullptr;
}

const Command* find_command(std::string_view name) {
  for (const Command& command : kCommands)
    if (command.name == name) return &command;
  return nullptr;
}

std::string_view json_type_name(const json& value) {
  switch (value.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return value.is_number() ? "a number" : "another type";
  }
}

// Decodes the command's argument; the optional is empty when there is none to decode.
struct Decoded {
  std::optional<CommandError> error;
  bool argument = false;
};

Decoded decode(const Command& command, std::string_view args_json) {
  // An absent arguments record counts as an empty one.
  const json args = args_json.empty() ? json::object()
                                      : json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) return {CommandError{CommandError::Kind::ArgumentsNotObject}};
  if (command.argument.empty()) return {};
  const auto it = args.find(command.argument);
  if (it == args.end())
    return {CommandError{CommandError::Kind::MissingArgument, command.argument}};
  if (!it->is_boolean())
    return {CommandError{CommandError::Kind::NotBoolean, command.argument, json_type_name(*it)}};
  return {std::nullopt, it->get<bool>()};
}

shell::Reply run_pack_command(const PackCommand& command, const Context& context, PackLibrary* packs,
                              std::string_view args_json) {
  const json args = args_json.empty() ? json::object() : json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  std::optional<CommandError> error;
  std::string argument;
  if (!args.is_object()) {
    error = CommandError{CommandError::Kind::ArgumentsNotObject};
  } else if (!command.argument.empty()) {
    const auto it = args.find(command.argument);
    if (it == args.end())
      error = CommandError{CommandError::Kind::MissingArgument, command.argument, "string"};
    else if (!it->is_string())
      error = CommandError{CommandError::Kind::NotString, command.argument, json_type_name(*it)};
    else
      argument = it->get<std::string>();
  }
  if (!error && !packs) error = CommandError{CommandError::Kind::NoPacks};
  std::string reply = "null";
  if (!error) error = command.run(context, *packs, argument, reply);
  if (error) {
    if (error->kind == CommandError::Kind::NoSuchPack) error->found = argument;
    return shell::Reply::error(error_text(command.name, *error));
  }
  return shell::Reply::value(std::move(reply));
}

}  // namespace

shell::Reply run_command(shell::App& app, shell::Window& caller, AppState* state,
                         std::string_view name, std::string_view args_json, PackLibrary* packs) {
  if (const PackCommand* pack_command = find_pack_command(name))
    return run_pack_command(*pack_command, Context{app, caller, state}, packs, args_json);
  const Command* command = find_command(name);
  if (!command) return shell::Reply::error(error_text(name, {CommandError::Kind::UnknownCommand}));

  Decoded decoded = decode(*command, args_json);
  if (!decoded.error && command->needs_state && !state)
    decoded.error = CommandError{CommandError::Kind::NoState};
  if (decoded.error) return shell::Reply::error(error_text(name, *decoded.error));

  return command->run(Context{app, caller, state}, decoded.argument);
}

}  // namespace sonitap
