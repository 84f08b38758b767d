#include "commands.hpp"

#include <array>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app_identity.hpp"
#include "autostart.hpp"
#include "bridge/contract.hpp"
#include "bridge/event_names.hpp"
#include "capture/capture_service.hpp"
#include "capture/input_messages.hpp"
#include "capture/overlay_follow.hpp"
#include "desktop/x11_windows.hpp"
#include "desktop_controls.hpp"
#include "host.hpp"
#include "recording/pack_recorder.hpp"
#include "sound_card.hpp"
#include "text/display_text.hpp"

namespace sonitap {
namespace {

using nlohmann::json;

// Why a command was refused before it ran.
struct CommandError {
  enum class Kind {
    UnknownCommand,
    ArgumentsNotObject,
    MissingArgument,
    NotBoolean,
    NotString,
    NotList,
    NoState,
    NoPacks,
    NoControls,
    NoRecorder,
    NoSuchPack,
    PacksNotListed,
    BadShortcut
  };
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
    case CommandError::Kind::NotList:
      return "invalid " + arg + " for " + cmd + ": expected " + std::string(error.found);
    case CommandError::Kind::NoControls:
      return "the desktop controls are not available to " + cmd;
    case CommandError::Kind::NoRecorder:
      return "the pack recorder is not available to " + cmd;
    case CommandError::Kind::BadShortcut:
      return "\"" + std::string(error.found) + "\" cannot be the mute shortcut: hold Ctrl, Alt or Super with one other key";
    case CommandError::Kind::NoState:
      return "application state is not available to " + cmd;
    case CommandError::Kind::NoPacks:
      return "sound packs are not available to " + cmd;
    case CommandError::Kind::NoSuchPack:
      return "no installed pack \"" + std::string(error.found) + "\" for " + cmd;
    case CommandError::Kind::PacksNotListed:
      return "the packs folder is still being read for " + cmd + ": the packs arrive with the packs-changed event";
  }
  return cmd + " failed";
}

struct Context {
  shell::App& app;
  shell::Window& caller;
  AppState* state;             // never null for commands that declare they need it
  PackLibrary* packs;          // likewise
  DesktopControls* controls;   // likewise
  PackRecorder* recorder;      // likewise
};

// The decoded argument.
struct Argument {
  bool flag = false;
  std::string text;
  std::vector<std::string> texts;         // StringList
  std::vector<StatusProfile> profiles;    // ProfileList: [{"id":…,"name":…}, …]
  std::size_t left_out = 0;               // items of a list past the contract's limit
};

enum class Needs { Nothing, State, Packs, Controls, Recorder };

// One command's handler. Its argument (at most one, of one kind) is the bridge contract's.
// Effects ignore the results of window operations and emissions, so only commands that
// touch files or read the user's choices can fail once past decoding; they answer with the
// message to show.
struct Command {
  std::string_view name;
  Needs needs;
  shell::Reply (*run)(const Context&, const Argument& argument);
};

const shell::Reply kNull = shell::Reply::value("null");

// The switch's state as the page shows it, or the message explaining why it is off.
shell::Reply autostart_reply(const autostart::Outcome& outcome) {
  if (outcome.error) return shell::Reply::error(*outcome.error);
  return shell::Reply::value(outcome.enabled ? "true" : "false");
}

constexpr std::string_view kNoAutostartFolder =
    "Start with Desktop is not available: no home folder or XDG_CONFIG_HOME is set.";

shell::Reply running_apps_reply() {
  json list = json::array();
  for (const desktop::RunningApp& app : desktop::running_apps(kIdentifier))
    // The class is the program's identity on the auto-mute list; the title is only shown.
    list.push_back({{"app", app.app_class}, {"title", display_text(app.title, kShownMessageLength)}});
  return shell::Reply::value(list.dump(-1, ' ', false, json::error_handler_t::replace));
}

shell::Reply flag(bool value) { return shell::Reply::value(value ? "true" : "false"); }

const std::array<Command, 32> kCommands{{
    {"window_minimize", Needs::Nothing,
     [](const Context& c, const Argument&) {
       c.caller.minimize();
       c.app.emit(kWindowStateChangeEvent, R"({"minimized":true})");
       return kNull;
     }},
    {"window_toggle_maximize", Needs::Nothing,
     [](const Context& c, const Argument&) {
       if (c.caller.is_maximized().value_or(false)) {
         c.caller.unmaximize();
       } else {
         c.caller.maximize();
       }
       c.app.emit(kWindowStateChangeEvent, R"({"minimized":false})");
       return kNull;
     }},
    {"window_close", Needs::State,
     [](const Context& c, const Argument& a) {
       const bool keep = a.flag;
       c.state->keepMiniKeyboardOnClose.store(keep, std::memory_order_relaxed);
       close_main_window(c.app, c.caller, *c.state);
       return kNull;
     }},
    {"set_keep_mini_keyboard_on_close", Needs::State,
     [](const Context& c, const Argument& a) {
       const bool enabled = a.flag;
       c.state->keepMiniKeyboardOnClose.store(enabled, std::memory_order_relaxed);
       return kNull;
     }},
    {"set_mini_keyboard_overlay_visible", Needs::Nothing,
     [](const Context& c, const Argument& a) {
       const bool visible = a.flag;
       if (c.state) c.state->miniKeyboardOverlayVisible.store(visible, std::memory_order_relaxed);
       if (shell::Window* overlay = c.app.window(shell::kOverlayWindow)) {
         // Shown where the pointer is now, not where it was when the keyboard was last shown.
         if (visible && c.state) capture::place_overlay(c.app, *c.state);
         visible ? overlay->show() : overlay->hide();
       }
       return kNull;
     }},
    {"get_hook_state", Needs::State,
     [](const Context& c, const Argument&) {
       return shell::Reply::value(capture::hook_state_json(*c.state));
     }},
    {"set_global_capture", Needs::State,
     [](const Context& c, const Argument& a) {
       const bool enabled = a.flag;
       c.state->globalCapture.store(enabled, std::memory_order_relaxed);
       capture::emit_capture_state(c.app, enabled);
       return kNull;
     }},
    {"get_start_with_desktop", Needs::Nothing,
     [](const Context&, const Argument&) {
       const auto entry = autostart::user_entry_path();
       if (!entry) return shell::Reply::error(std::string(kNoAutostartFolder));
       return autostart_reply(autostart::read(*entry));
     }},
    {"set_start_with_desktop", Needs::Nothing,
     [](const Context& c, const Argument& a) {
       const bool enabled = a.flag;
       const auto entry = autostart::user_entry_path();
       if (!entry) return shell::Reply::error(std::string(kNoAutostartFolder));
       const auto program = autostart::running_program();
       if (enabled && !program)
         return shell::Reply::error(
             "Could not turn on Start with Desktop: the program's own file "
             "cannot be found.");
       const auto reply =
           autostart_reply(enabled ? autostart::enable(*entry, *program) : autostart::disable(*entry));
       if (c.controls) c.controls->refresh_status_icon();
       return reply;
     }},
    // Whether the web view could still be heard without a sound server.
    {"get_sound_card_present", Needs::Nothing,
     [](const Context&, const Argument&) {
       return shell::Reply::value(sound_card_present() ? "true" : "false");
     }},
    {"get_mute_state", Needs::Controls,
     [](const Context& c, const Argument&) { return shell::Reply::value(c.controls->mute().state_json(false)); }},
    {"set_muted", Needs::Controls,
     [](const Context& c, const Argument& a) {
       c.controls->mute().set_muted(a.flag);
       return kNull;
     }},
    {"set_mute_shortcut", Needs::Controls,
     [](const Context& c, const Argument& a) {
       if (!c.controls->set_shortcut(a.text))
         return shell::Reply::error(
             error_text("set_mute_shortcut", {CommandError::Kind::BadShortcut, "shortcut", a.text}));
       return kNull;
     }},
    {"set_auto_mute_full_screen", Needs::Controls,
     [](const Context& c, const Argument& a) {
       c.controls->set_auto_mute_full_screen(a.flag);
       return kNull;
     }},
    {"set_auto_mute_apps", Needs::Controls,
     [](const Context& c, const Argument& a) {
       if (a.left_out > 0)
         std::fprintf(stderr, "Sonitap: the auto-mute list names %zu programs; the first %zu are used\n",
                      a.texts.size() + a.left_out, a.texts.size());
       c.controls->set_auto_mute_apps(a.texts);
       return kNull;
     }},
    {"list_running_apps", Needs::Nothing, [](const Context&, const Argument&) { return running_apps_reply(); }},
    {"set_status_profiles", Needs::Controls,
     [](const Context& c, const Argument& a) {
       c.controls->set_profiles(a.profiles, a.left_out);
       return kNull;
     }},
    {"set_status_active_profile", Needs::Controls,
     [](const Context& c, const Argument& a) {
       c.controls->set_active_profile(a.text);
       return kNull;
     }},
    {"list_packs", Needs::Packs,
     [](const Context& c, const Argument&) {
       const auto listed = c.packs->list_json();
       if (!listed) return shell::Reply::error(error_text("list_packs", {CommandError::Kind::PacksNotListed}));
       return shell::Reply::value(*listed);
     }},
    {"get_pack", Needs::Packs,
     [](const Context& c, const Argument& folder) {
       const auto pack = c.packs->pack_json(folder.text);
       if (!pack)
         return shell::Reply::error(error_text("get_pack", {CommandError::Kind::NoSuchPack, "folder", folder.text}));
       return shell::Reply::value(*pack);
     }},
    // Opens the file chooser and answers at once; the outcome arrives as the packs-changed event.
    {"import_pack", Needs::Packs,
     [](const Context& c, const Argument&) {
       return shell::Reply::value(c.packs->import_chosen(c.app, c.caller) ? "true" : "false");
     }},
    {"cancel_pack_import", Needs::Packs,
     [](const Context& c, const Argument&) { return shell::Reply::value(c.packs->cancel_import() ? "true" : "false"); }},
    {"remove_pack", Needs::Packs,
     [](const Context& c, const Argument& folder) {
       const auto listed = c.packs->remove(c.app, folder.text);
       if (!listed)
         return shell::Reply::error(
             error_text("remove_pack", {CommandError::Kind::NoSuchPack, "folder", folder.text}));
       return shell::Reply::value(*listed);
     }},
    // Asks where to save the .zip and answers at once; the outcome arrives as the packs-changed event.
    {"export_pack", Needs::Packs,
     [](const Context& c, const Argument& folder) {
       if (!c.packs->export_chosen(c.app, c.caller, folder.text))
         return shell::Reply::error(
             error_text("export_pack", {CommandError::Kind::NoSuchPack, "folder", folder.text}));
       return shell::Reply::value("true");
     }},
    // "Record a Pack": the recorder's input is open from open_recording_input until
    // finish_pack_take or close_pack_recorder.
    {"list_recording_inputs", Needs::Recorder,
     [](const Context& c, const Argument&) { return shell::Reply::value(c.recorder->inputs_json()); }},
    {"open_recording_input", Needs::Recorder,
     [](const Context& c, const Argument& a) { return flag(c.recorder->open_input(c.app, a.text)); }},
    {"start_pack_take", Needs::Recorder,
     [](const Context& c, const Argument& a) { return flag(c.recorder->start_take(a.text)); }},
    {"count_recording_clicks", Needs::Recorder,
     [](const Context& c, const Argument& a) {
       c.recorder->count_clicks(a.flag);
       return kNull;
     }},
    {"finish_pack_take", Needs::Recorder,
     [](const Context& c, const Argument&) { return shell::Reply::value(c.recorder->finish_take()); }},
    {"preview_recorded_key", Needs::Recorder,
     [](const Context& c, const Argument& a) { return flag(c.recorder->preview(a.text)); }},
    // [name, author]; answers at once, the outcome arrives as the packs-changed event.
    {"save_recorded_pack", Needs::Recorder,
     [](const Context& c, const Argument& a) {
       const std::string name = a.texts.empty() ? std::string() : a.texts[0];
       const std::string author = a.texts.size() < 2 ? std::string() : a.texts[1];
       if (auto error = c.recorder->save(c.app, name, author)) return shell::Reply::error("Pack not saved: " + *error);
       return shell::Reply::value("true");
     }},
    {"close_pack_recorder", Needs::Recorder,
     [](const Context& c, const Argument&) {
       c.recorder->close();
       return kNull;
     }},
}};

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
  Argument argument;
};

constexpr std::string_view kStringListShape = "an array of strings";
constexpr std::string_view kProfileListShape = "an array of {\"id\":string,\"name\":string}";

// The list argument of `kind`, or nothing when `value` does not have its shape. A list
// longer than the contract's limit keeps its first items; the rest are only counted.
std::optional<Argument> decode_list(ArgumentKind kind, const json& value) {
  if (!value.is_array()) return std::nullopt;
  const std::size_t limit = bridge_contract().list_limit;
  Argument argument;
  argument.left_out = value.size() > limit ? value.size() - limit : 0;
  for (const json& item : value) {
    if (argument.texts.size() + argument.profiles.size() == limit) break;
    if (kind == ArgumentKind::StringList) {
      if (!item.is_string()) return std::nullopt;
      argument.texts.push_back(item.get<std::string>());
      continue;
    }
    const auto id = item.find("id"), name = item.find("name");
    if (!item.is_object() || id == item.end() || name == item.end() || !id->is_string() || !name->is_string())
      return std::nullopt;
    argument.profiles.push_back({id->get<std::string>(), name->get<std::string>()});
  }
  return argument;
}

Decoded refused(CommandError error) {
  Decoded decoded;
  decoded.error = error;
  return decoded;
}

Decoded accepted(Argument argument) {
  Decoded decoded;
  decoded.argument = std::move(argument);
  return decoded;
}

Decoded decode(const ContractCommand& command, std::string_view args_json) {
  // An absent arguments record counts as an empty one.
  const json args = args_json.empty() ? json::object()
                                      : json::parse(args_json, nullptr, /*allow_exceptions=*/false);
  if (!args.is_object()) return refused(CommandError{CommandError::Kind::ArgumentsNotObject});
  if (!command.argument) return {};
  const std::string_view name = command.argument->name;
  const auto it = args.find(command.argument->name);
  switch (command.argument->kind) {
    case ArgumentKind::Boolean: {
      if (it == args.end()) return refused(CommandError{CommandError::Kind::MissingArgument, name, ""});
      if (!it->is_boolean())
        return refused(CommandError{CommandError::Kind::NotBoolean, name, json_type_name(*it)});
      Argument flag;
      flag.flag = it->get<bool>();
      return accepted(std::move(flag));
    }
    case ArgumentKind::String: {
      if (it == args.end()) return refused(CommandError{CommandError::Kind::MissingArgument, name, "string"});
      if (!it->is_string())
        return refused(CommandError{CommandError::Kind::NotString, name, json_type_name(*it)});
      Argument text;
      text.text = it->get<std::string>();
      return accepted(std::move(text));
    }
    case ArgumentKind::StringList:
    case ArgumentKind::ProfileList: {
      const ArgumentKind kind = command.argument->kind;
      const std::string_view shape = kind == ArgumentKind::StringList ? kStringListShape : kProfileListShape;
      if (it == args.end()) return refused(CommandError{CommandError::Kind::MissingArgument, name, shape});
      auto list = decode_list(kind, *it);
      if (!list) return refused(CommandError{CommandError::Kind::NotList, name, shape});
      return accepted(std::move(*list));
    }
  }
  return {};
}

}  // namespace

std::vector<std::string_view> command_handler_names() {
  std::vector<std::string_view> names;
  for (const Command& command : kCommands) names.push_back(command.name);
  return names;
}

shell::Reply run_command(shell::App& app, shell::Window& caller, AppState* state,
                         std::string_view name, std::string_view args_json, CommandServices services) {
  PackLibrary* packs = services.packs;
  const Command* command = find_command(name);
  const ContractCommand* defined = bridge_contract().command(name);
  if (!command || !defined) return shell::Reply::error(error_text(name, {CommandError::Kind::UnknownCommand}));

  Decoded decoded = decode(*defined, args_json);
  if (!decoded.error && command->needs == Needs::State && !state)
    decoded.error = CommandError{CommandError::Kind::NoState};
  if (!decoded.error && command->needs == Needs::Packs && !packs)
    decoded.error = CommandError{CommandError::Kind::NoPacks};
  if (!decoded.error && command->needs == Needs::Controls && !services.controls)
    decoded.error = CommandError{CommandError::Kind::NoControls};
  if (!decoded.error && command->needs == Needs::Recorder && !services.recorder)
    decoded.error = CommandError{CommandError::Kind::NoRecorder};
  if (decoded.error) return shell::Reply::error(error_text(name, *decoded.error));

  return command->run(Context{app, caller, state, packs, services.controls, services.recorder}, decoded.argument);
}

}  // namespace sonitap
