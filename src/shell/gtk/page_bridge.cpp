#include "shell/gtk/page_bridge.hpp"

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "shell/gtk/callback_guard.hpp"
#include "shell/gtk/gobject_ptr.hpp"
#include "shell/gtk/window_host.hpp"
#include "shell/gtk/reply_slot.hpp"

namespace sonitap::shell {
namespace {

constexpr char kInvokeChannel[] = "sonitapInvoke";
constexpr char kEmitChannel[] = "sonitapEmit";

// Answers travel as JSON text inside a string (the bridge parses it): a structured reply
// value would lose the order of its keys on the way to the page.
void reply_with(WebKitScriptMessageReply* reply, JSCValue* from, const Reply& answer) {
  if (!answer.ok) {
    webkit_script_message_reply_return_error_message(reply, answer.text.c_str());
    return;
  }
  GObjectPtr<JSCValue> value(jsc_value_new_string(
      jsc_value_get_context(from), answer.text.empty() ? "null" : answer.text.c_str()));
  webkit_script_message_reply_return_value(reply, value.get());
}

std::optional<std::string> property_string(JSCValue* object, const char* name) {
  GObjectPtr<JSCValue> value(jsc_value_object_get_property(object, name));
  if (!value || !jsc_value_is_string(value.get())) return std::nullopt;
  GCharPtr text(jsc_value_to_string(value.get()));
  return std::string(text.get());
}

}  // namespace

PageBridge::PageBridge(WindowHost& app, Window& window, WebKitUserContentManager* ucm)
    : app_(app), window_(window) {
  g_signal_connect(ucm, "script-message-with-reply-received::sonitapInvoke", G_CALLBACK(on_invoke),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kInvokeChannel,
                                                                         nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::sonitapEmit", G_CALLBACK(on_emit),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kEmitChannel,
                                                                         nullptr);
  for (const Channel& channel : app.config().channels) {
    auto binding = std::make_unique<ChannelBinding>(ChannelBinding{this, &channel});
    const std::string signal = "script-message-with-reply-received::" + channel.name;
    g_signal_connect(ucm, signal.c_str(), G_CALLBACK(on_channel), binding.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(
        ucm, channel.name.c_str(), nullptr);
    channel_bindings_.push_back(std::move(binding));
  }
}

gboolean PageBridge::on_invoke(WebKitUserContentManager*, JSCValue* message,
                               WebKitScriptMessageReply* reply, gpointer self) {
  auto* b = static_cast<PageBridge*>(self);
  const auto command =
      jsc_value_is_object(message) ? property_string(message, "command") : std::nullopt;
  if (!command) {
    reply_with(reply, message, Reply::error("invalid command message"));
    return TRUE;
  }
  const std::string args = property_string(message, "args").value_or("{}");
  Reply answer;
  guarded(
      "command", [&] { answer = b->app_.run_command(b->window_, *command, args); },
      [&](const std::string& why) { answer = Reply::error("the command failed: " + why); });
  reply_with(reply, message, answer);
  return TRUE;
}

gboolean PageBridge::on_emit(WebKitUserContentManager*, JSCValue* message,
                             WebKitScriptMessageReply* reply, gpointer self) {
  auto* b = static_cast<PageBridge*>(self);
  const auto event =
      jsc_value_is_object(message) ? property_string(message, "event") : std::nullopt;
  if (!event) {
    reply_with(reply, message, Reply::error("invalid event message"));
    return TRUE;
  }
  // The payload arrives as JSON text from the page's JSON.stringify; it is checked before it
  // becomes part of a script run in every page.
  const auto payload = property_string(message, "payload");
  if (!payload || !nlohmann::json::accept(*payload)) {
    reply_with(reply, message, Reply::error("event payload is not JSON"));
    return TRUE;
  }
  guarded("event delivery", [&] { b->app_.deliver(*event, *payload); });
  reply_with(reply, message, Reply::value("null"));
  return TRUE;
}

void PageBridge::on_channel_message(const Channel& channel, JSCValue* message,
                                    WebKitScriptMessageReply* reply) {
  std::string text;
  if (jsc_value_is_string(message)) {
    GCharPtr raw(jsc_value_to_string(message));
    text = raw.get();
  } else {
    GCharPtr json(jsc_value_to_json(message, 0));
    text = json ? json.get() : "null";
  }
  auto slot = std::make_shared<ReplySlot>(
      app_.main_thread(), new PendingReply(reply, jsc_value_get_context(message)));
  guarded(
      "channel message", [&] { channel.handler(app_.app(), window_, text, [slot](Reply a) { slot->settle(std::move(a)); }); },
      [&](const std::string& why) { slot->settle(Reply::error("the message failed: " + why)); });
}

gboolean PageBridge::on_channel(WebKitUserContentManager*, JSCValue* message,
                                WebKitScriptMessageReply* reply, gpointer data) {
  auto* binding = static_cast<ChannelBinding*>(data);
  binding->bridge->on_channel_message(*binding->channel, message, reply);
  return TRUE;
}

}  // namespace sonitap::shell
