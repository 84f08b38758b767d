#pragma once

// Channel answers that may come later and from any thread.

#include <webkit2/webkit2.h>

#include <atomic>

#include "shell/gtk/main_thread_queue.hpp"
#include "shell/shell.hpp"

namespace sonitap::shell {

// The page's pending promise for one channel message. Main thread only.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PendingReply();
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Reply& answer);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// Hands the pending reply to the first answer, on the main thread; whoever drops the last
// copy of an unanswered responder answers with an error instead, so the page's promise
// always settles.
class ReplySlot {
 public:
  // `main_thread` must outlive the slot.
  ReplySlot(MainThreadQueue& main_thread, PendingReply* pending)
      : main_thread_(main_thread), pending_(pending) {}
  ReplySlot(const ReplySlot&) = delete;
  ReplySlot& operator=(const ReplySlot&) = delete;
  ~ReplySlot() { settle(Reply::error("the message was not answered")); }

  // Any thread; only the first call answers.
  void settle(Reply answer);

 private:
  MainThreadQueue& main_thread_;
  std::atomic<PendingReply*> pending_;
};

}  // namespace sonitap::shell
