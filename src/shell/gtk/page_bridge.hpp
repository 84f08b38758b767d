#pragma once

// One window's message handlers for its page: invoke(command, args), emit(event, payload)
// and the configured channels, each answered through the page's promise.

#include <webkit2/webkit2.h>

#include <memory>
#include <vector>

#include "shell/shell.hpp"

namespace sonitap::shell {

class WindowHost;

class PageBridge {
 public:
  // Registers the handlers on `content`, which must not outlive this object's owner window.
  PageBridge(WindowHost& app, Window& window, WebKitUserContentManager* content);
  PageBridge(const PageBridge&) = delete;
  PageBridge& operator=(const PageBridge&) = delete;

 private:
  static gboolean on_invoke(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                            gpointer self);
  static gboolean on_emit(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                          gpointer self);
  static gboolean on_channel(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                             gpointer binding);
  void on_channel_message(const Channel& channel, JSCValue* message,
                          WebKitScriptMessageReply* reply);

  WindowHost& app_;
  Window& window_;

  struct ChannelBinding {
    PageBridge* bridge;
    const Channel* channel;
  };
  std::vector<std::unique_ptr<ChannelBinding>> channel_bindings_;
};

}  // namespace sonitap::shell
