#include "shell/gtk/reply_slot.hpp"

#include "shell/gtk/gobject_ptr.hpp"

namespace sonitap::shell {

PendingReply::PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)),
      context_(JSC_CONTEXT(g_object_ref(context))) {}

PendingReply::~PendingReply() {
  webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void PendingReply::answer(const Reply& answer) {
  if (!answer.ok) {
    webkit_script_message_reply_return_error_message(reply_, answer.text.c_str());
    return;
  }
  GObjectPtr<JSCValue> value(
      jsc_value_new_from_json(context_, answer.text.empty() ? "null" : answer.text.c_str()));
  if (!value) value.reset(jsc_value_new_null(context_));
  webkit_script_message_reply_return_value(reply_, value.get());
}

void ReplySlot::settle(Reply answer) {
  if (PendingReply* p = pending_.exchange(nullptr)) {
    main_thread_.post([p, answer = std::move(answer)] {
      p->answer(answer);
      delete p;
    });
  }
}

}  // namespace sonitap::shell
