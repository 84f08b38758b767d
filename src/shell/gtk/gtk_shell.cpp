// The web-view shell on GTK 3 + WebKitGTK 4.1 under X11: windows from their definitions,
// the local scheme serving the embedded pages, the page bridge, the event channel and the
// single-instance guard.

#include <gdk/gdkx.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <webkit2/webkit2.h>

#include <atomic>
#include <cerrno>
#include <functional>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "shell/event_queue.hpp"
#include "shell/gtk/bridge_script.hpp"
#include "shell/shell.hpp"
#include "shell/single_instance.hpp"

namespace sonitap::shell {
namespace {

constexpr char kScheme[] = "sonitap";
constexpr char kOrigin[] = "sonitap://app/";
constexpr char kInvokeChannel[] = "sonitapInvoke";
constexpr char kEmitChannel[] = "sonitapEmit";
constexpr char kDragChannel[] = "sonitapDrag";

// How long after a press the page's request to toggle maximise for it is still honoured
// (the button may be released by the time the page's message arrives).
constexpr gint64 kPressWindowUs = 3'000'000;

template <class T>
struct GObjectDeleter {
  void operator()(T* object) const {
    if (object) g_object_unref(object);
  }
};
template <class T>
using GObjectPtr = std::unique_ptr<T, GObjectDeleter<T>>;

struct GFreeDeleter {
  void operator()(void* p) const { g_free(p); }
};
using GCharPtr = std::unique_ptr<char, GFreeDeleter>;

// A JSON string literal for `text` (event names come from pages, so they are escaped).
void append_json_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      default:
        if (c < 0x20) {
          out += "\\u00";
          out += kHex[c >> 4];
          out += kHex[c & 15];
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  out += '"';
}

bool is_json(std::string_view text) { return nlohmann::json::accept(text); }

GdkRGBA to_gdk(Rgba c) { return GdkRGBA{c.r / 255.0, c.g / 255.0, c.b / 255.0, c.a / 255.0}; }

class GtkShellApp;

class GtkShellWindow final : public Window {
 public:
  GtkShellWindow(GtkShellApp& app, const WindowDefinition& definition, WebKitWebView* related);
  ~GtkShellWindow() override;

  std::string_view label() const override { return label_; }

  bool show() override {
    gtk_widget_show(window_);
    return true;
  }
  bool hide() override {
    gtk_widget_hide(window_);
    return true;
  }
  bool minimize() override {
    gtk_window_iconify(GTK_WINDOW(window_));
    return true;
  }
  bool unminimize() override {
    gtk_window_deiconify(GTK_WINDOW(window_));
    return true;
  }
  bool maximize() override {
    gtk_window_maximize(GTK_WINDOW(window_));
    return true;
  }
  bool unmaximize() override {
    gtk_window_unmaximize(GTK_WINDOW(window_));
    return true;
  }
  bool set_focus() override;
  std::optional<bool> is_visible() const override {
    return gtk_widget_get_visible(window_) != FALSE;
  }
  std::optional<bool> is_maximized() const override {
    return gtk_window_is_maximized(GTK_WINDOW(window_)) != FALSE;
  }
  bool set_ignore_cursor_events(bool ignore) override {
    ignore_cursor_ = ignore;
    apply_input_shape();
    return true;
  }
  bool set_focusable(bool focusable) override {
    gtk_window_set_accept_focus(GTK_WINDOW(window_), focusable);
    gtk_window_set_focus_on_map(GTK_WINDOW(window_), focusable);
    return true;
  }
  bool set_skip_taskbar(bool skip) override {
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), skip);
    gtk_window_set_skip_pager_hint(GTK_WINDOW(window_), skip);
    return true;
  }
  // Frameless X11 windows have no shadow of their own to switch; the compositor decides.
  bool set_shadow(bool) override { return true; }
  bool set_title(std::string_view title) override {
    gtk_window_set_title(GTK_WINDOW(window_), std::string(title).c_str());
    return true;
  }
  void set_close_handler(std::function<void()> handler) override {
    close_handler_ = std::move(handler);
  }

  WebKitWebView* view() const { return view_; }
  GtkWidget* widget() const { return window_; }
  void load(const std::string& uri) { webkit_web_view_load_uri(view_, uri.c_str()); }

 private:
  void apply_input_shape();

  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_map(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_button_press(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_button_release(GtkWidget*, GdkEventButton*, gpointer self);
  static gboolean on_motion(GtkWidget*, GdkEventMotion*, gpointer self);
  static gboolean on_invoke(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                            gpointer self);
  static gboolean on_emit(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                          gpointer self);
  static void on_drag(WebKitUserContentManager*, WebKitJavascriptResult*, gpointer self);
  static gboolean on_channel(WebKitUserContentManager*, JSCValue*, WebKitScriptMessageReply*,
                             gpointer data);
  void on_channel_message(const Channel& channel, JSCValue* message,
                          WebKitScriptMessageReply* reply);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision*, WebKitPolicyDecisionType,
                                   gpointer self);
  static gboolean on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                  WebKitHitTestResult*, gpointer);

  GtkShellApp& app_;
  std::string label_;
  GtkWidget* window_ = nullptr;
  WebKitWebView* view_ = nullptr;
  bool ignore_cursor_ = false;
  std::function<void()> close_handler_;

  // The last primary button press the toolkit delivered to this window's page: drag
  // requests from the page are honoured only while it is real and current.
  bool primary_held_ = false;
  bool drag_armed_ = false;  // the page said the press is on a drag region
  GdkEventButton last_press_{};
  gint64 last_press_us_ = 0;  // any primary press; each one allows one toggle

  struct ChannelBinding {
    GtkShellWindow* window;
    const Channel* channel;
  };
  std::vector<std::unique_ptr<ChannelBinding>> channel_bindings_;
};

class GtkShellApp final : public App {
 public:
  explicit GtkShellApp(Configuration configuration)
      : config_(std::move(configuration)), main_thread_(std::this_thread::get_id()) {}

  std::optional<std::string> start();
  void run_loop() { gtk_main(); }
  int exit_code() const { return exit_code_.value_or(0); }
  void close_windows();

  Window* window(std::string_view label) override {
    for (auto& w : windows_)
      if (w->label() == label) return w.get();
    return nullptr;
  }

  bool emit(std::string_view event, std::string payload) override {
    if (std::this_thread::get_id() == main_thread_) {
      deliver(event, payload);
      return true;
    }
    if (wake_fd_ < 0) return false;
    auto* node = new QueuedEvent;
    node->name = event;
    node->payload = std::move(payload);
    queue_.push(node);
    // Only the first event after a drain writes to the wake-up descriptor; the main loop
    // clears the flag before it drains, so no event is ever left behind.
    if (!wake_pending_.exchange(true, std::memory_order_seq_cst)) {
      const std::uint64_t one = 1;
      (void)!write(wake_fd_, &one, sizeof one);
    }
    return true;
  }

  void exit(int code) override {
    if (!exit_code_) exit_code_ = code;
    if (std::this_thread::get_id() == main_thread_) {
      if (gtk_main_level() > 0) gtk_main_quit();
    } else {
      g_idle_add_full(
          G_PRIORITY_HIGH,
          [](gpointer) -> gboolean {
            if (gtk_main_level() > 0) gtk_main_quit();
            return G_SOURCE_REMOVE;
          },
          nullptr, nullptr);
    }
  }

  std::uint64_t listen(std::string_view event, EventHandler handler) override {
    listeners_[++last_listener_] = {std::string(event), std::move(handler)};
    return last_listener_;
  }
  void unlisten(std::uint64_t id) override { listeners_.erase(id); }

  // Main thread: to every page in window order, then to native listeners.
  void deliver(std::string_view event, std::string_view payload) {
    std::string script = "window.__SONITAP_DISPATCH__&&window.__SONITAP_DISPATCH__(";
    script.reserve(script.size() + event.size() + payload.size() + 8);
    append_json_string(script, event);
    script += ',';
    script += payload.empty() ? std::string_view("null") : payload;
    script += ')';
    for (auto& w : windows_) {
      webkit_web_view_evaluate_javascript(w->view(), script.data(),
                                          static_cast<gssize>(script.size()), nullptr, nullptr,
                                          nullptr, nullptr, nullptr);
    }
    if (listeners_.empty()) return;
    std::vector<EventHandler> matching;
    for (auto& [id, listener] : listeners_)
      if (listener.first == event) matching.push_back(listener.second);
    for (auto& handler : matching) handler(payload);
  }

  const Configuration& config() const { return config_; }
  WebKitWebContext* context() const { return context_.get(); }

  Reply run_command(GtkShellWindow& caller, std::string_view command, std::string_view args) {
    if (!config_.commands) return Reply::error("no commands are available");
    return config_.commands(*this, caller, command, args);
  }

 private:
  static void on_scheme_request(WebKitURISchemeRequest* request, gpointer self);
  static gboolean on_wake(gint fd, GIOCondition, gpointer self);
  static gboolean on_hand_over(gint fd, GIOCondition, gpointer self);

  void drain_events() {
    wake_pending_.store(false, std::memory_order_seq_cst);
    std::atomic_thread_fence(std::memory_order_seq_cst);
    while (QueuedEvent* event = queue_.pop()) {
      std::unique_ptr<QueuedEvent> owned(event);
      deliver(owned->name, owned->payload);
    }
  }

  Configuration config_;
  std::thread::id main_thread_;
  std::optional<SingleInstance> guard_;
  GObjectPtr<WebKitWebContext> context_;
  std::vector<std::unique_ptr<GtkShellWindow>> windows_;
  std::map<std::uint64_t, std::pair<std::string, EventHandler>> listeners_;
  std::uint64_t last_listener_ = 0;
  std::optional<int> exit_code_;

  EventQueue queue_;
  int wake_fd_ = -1;
  std::atomic<bool> wake_pending_{false};

  friend RunResult sonitap::shell::run(Configuration);
  friend class GtkShellWindow;
};

// ---- windows ---------------------------------------------------------------------------

GtkShellWindow::GtkShellWindow(GtkShellApp& app, const WindowDefinition& def,
                               WebKitWebView* related)
    : app_(app), label_(def.label) {
  const Configuration& config = app.config();
  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* win = GTK_WINDOW(window_);
  gtk_window_set_title(win, def.title.c_str());
  gtk_window_set_role(win, def.label.c_str());
  gtk_window_set_default_size(win, def.size.width, def.size.height);
  if (def.min_size) {
    GdkGeometry hints{};
    hints.min_width = def.min_size->width;
    hints.min_height = def.min_size->height;
    gtk_window_set_geometry_hints(win, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (def.centered) gtk_window_set_position(win, GTK_WIN_POS_CENTER);
  // A window that may not be resized would also keep the window manager from stretching it
  // over the monitor, so a fullscreen window stays resizable (the user cannot grab it anyway).
  gtk_window_set_resizable(win, def.resizable || def.fullscreen);
  gtk_window_set_decorated(win, def.decorations);
  gtk_window_set_keep_above(win, def.always_on_top);
  gtk_window_set_skip_taskbar_hint(win, def.skip_taskbar);
  gtk_window_set_skip_pager_hint(win, def.skip_taskbar);
  gtk_window_set_accept_focus(win, def.focusable);
  gtk_window_set_focus_on_map(win, def.focus && def.focusable);
  if (def.fullscreen) gtk_window_fullscreen(win);
  if (def.transparent) {
    if (GdkVisual* rgba = gdk_screen_get_rgba_visual(gtk_widget_get_screen(window_)))
      gtk_widget_set_visual(window_, rgba);
    gtk_widget_set_app_paintable(window_, TRUE);
  }

  // Each window has its own content manager so that a message tells which window sent it.
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  WebKitUserContentManager* ucm = content.get();
  GObjectPtr<WebKitUserScript> bridge(
      webkit_user_script_new(kBridgeScript, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                             WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
  webkit_user_content_manager_add_script(ucm, bridge.get());
  if (!config.diagnostics.extra_script.empty()) {
    GObjectPtr<WebKitUserScript> extra(webkit_user_script_new(
        config.diagnostics.extra_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(ucm, extra.get());
  }
  g_signal_connect(ucm, "script-message-with-reply-received::sonitapInvoke", G_CALLBACK(on_invoke),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kInvokeChannel,
                                                                         nullptr);
  g_signal_connect(ucm, "script-message-with-reply-received::sonitapEmit", G_CALLBACK(on_emit),
                   this);
  webkit_user_content_manager_register_script_message_handler_with_reply(ucm, kEmitChannel,
                                                                         nullptr);
  g_signal_connect(ucm, "script-message-received::sonitapDrag", G_CALLBACK(on_drag), this);
  webkit_user_content_manager_register_script_message_handler(ucm, kDragChannel);
  for (const Channel& channel : config.channels) {
    auto binding = std::make_unique<ChannelBinding>(ChannelBinding{this, &channel});
    const std::string signal = "script-message-with-reply-received::" + channel.name;
    g_signal_connect(ucm, signal.c_str(), G_CALLBACK(on_channel), binding.get());
    webkit_user_content_manager_register_script_message_handler_with_reply(
        ucm, channel.name.c_str(), nullptr);
    channel_bindings_.push_back(std::move(binding));
  }

  WebKitSettings* settings = webkit_settings_new();
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              config.diagnostics.console_to_stderr);
  webkit_settings_set_enable_developer_extras(settings, FALSE);
  webkit_settings_set_media_playback_requires_user_gesture(settings, FALSE);
  webkit_settings_set_enable_back_forward_navigation_gestures(settings, FALSE);
  // The program must sound from the first key, before any click in a page.
  WebKitWebsitePolicies* policies =
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr);

  // The second window joins the first one's web process: one process instead of two.
  auto* view =
      related
          ? g_object_new(WEBKIT_TYPE_WEB_VIEW, "related-view", related, "settings", settings,
                         "user-content-manager", ucm, "website-policies", policies, nullptr)
          : g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", app.context(), "settings", settings,
                         "user-content-manager", ucm, "website-policies", policies, nullptr);
  g_object_unref(settings);
  g_object_unref(policies);
  view_ = WEBKIT_WEB_VIEW(view);  // floating reference, sunk by the container
  const GdkRGBA background = to_gdk(def.background);
  webkit_web_view_set_background_color(view_, &background);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  g_signal_connect(view_, "context-menu", G_CALLBACK(on_context_menu), this);
  g_signal_connect(view_, "button-press-event", G_CALLBACK(on_button_press), this);
  g_signal_connect(view_, "button-release-event", G_CALLBACK(on_button_release), this);
  g_signal_connect(view_, "motion-notify-event", G_CALLBACK(on_motion), this);
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);
  g_signal_connect(window_, "map-event", G_CALLBACK(on_map), this);

  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  gtk_widget_show(GTK_WIDGET(view_));
  gtk_widget_realize(window_);
}

GtkShellWindow::~GtkShellWindow() {
  if (window_) gtk_widget_destroy(window_);
}

bool GtkShellWindow::set_focus() {
  // A fresh X server timestamp lets the window manager accept the request even when
  // another program has the focus (a second start comes from outside this process).
  GdkWindow* gdk = gtk_widget_get_window(window_);
  const guint32 time =
      gdk && GDK_IS_X11_WINDOW(gdk) ? gdk_x11_get_server_time(gdk) : GDK_CURRENT_TIME;
  gtk_window_present_with_time(GTK_WINDOW(window_), time);
  return true;
}

void GtkShellWindow::apply_input_shape() {
  GdkWindow* gdk = gtk_widget_get_window(window_);
  if (!gdk) return;
  if (ignore_cursor_) {
    cairo_region_t* empty = cairo_region_create();
    gdk_window_input_shape_combine_region(gdk, empty, 0, 0);
    cairo_region_destroy(empty);
  } else {
    gdk_window_input_shape_combine_region(gdk, nullptr, 0, 0);
  }
}

gboolean GtkShellWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  // Windows live as long as the process; a close request only ever reaches the handler.
  if (w->close_handler_) {
    auto handler = w->close_handler_;
    handler();
  } else {
    w->hide();
  }
  return TRUE;
}

gboolean GtkShellWindow::on_map(GtkWidget*, GdkEvent*, gpointer self) {
  // The input shape set earlier does not survive mapping; it is applied again every time.
  static_cast<GtkShellWindow*>(self)->apply_input_shape();
  return FALSE;
}

gboolean GtkShellWindow::on_button_press(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (event->button == GDK_BUTTON_PRIMARY) {
    w->last_press_us_ = g_get_monotonic_time();
    if (event->type == GDK_BUTTON_PRESS) {
      w->primary_held_ = true;
      w->last_press_ = *event;
    }
  }
  return FALSE;
}

gboolean GtkShellWindow::on_button_release(GtkWidget*, GdkEventButton* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (event->button == GDK_BUTTON_PRIMARY) w->primary_held_ = w->drag_armed_ = false;
  return FALSE;
}

gboolean GtkShellWindow::on_motion(GtkWidget* widget, GdkEventMotion* event, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (!w->drag_armed_ || !w->primary_held_) return FALSE;
  // The move starts only once the pointer really travels, so that a double click on the
  // title bar still reaches the page instead of being swallowed by a window move.
  gint threshold = 8;
  g_object_get(gtk_widget_get_settings(widget), "gtk-dnd-drag-threshold", &threshold, nullptr);
  const double dx = event->x_root - w->last_press_.x_root;
  const double dy = event->y_root - w->last_press_.y_root;
  if (dx * dx + dy * dy < static_cast<double>(threshold) * threshold) return FALSE;
  w->drag_armed_ = w->primary_held_ = false;
  gtk_window_begin_move_drag(GTK_WINDOW(w->window_), GDK_BUTTON_PRIMARY,
                             static_cast<gint>(w->last_press_.x_root),
                             static_cast<gint>(w->last_press_.y_root), event->time);
  return FALSE;
}

void GtkShellWindow::on_drag(WebKitUserContentManager*, WebKitJavascriptResult* result,
                             gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  JSCValue* value = webkit_javascript_result_get_js_value(result);
  if (!jsc_value_is_string(value)) return;
  GCharPtr request(jsc_value_to_string(value));
  const std::string_view what = request.get();
  if (what == "move") {
    w->drag_armed_ = w->primary_held_;
  } else if (what == "toggle-maximize" && w->last_press_us_ != 0 &&
             g_get_monotonic_time() - w->last_press_us_ < kPressWindowUs) {
    w->last_press_us_ = 0;
    if (gtk_window_is_maximized(GTK_WINDOW(w->window_))) {
      w->unmaximize();
    } else {
      w->maximize();
    }
  }
}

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

gboolean GtkShellWindow::on_invoke(WebKitUserContentManager*, JSCValue* message,
                                   WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  const auto command =
      jsc_value_is_object(message) ? property_string(message, "command") : std::nullopt;
  if (!command) {
    reply_with(reply, message, Reply::error("invalid command message"));
    return TRUE;
  }
  const std::string args = property_string(message, "args").value_or("{}");
  reply_with(reply, message, w->app_.run_command(*w, *command, args));
  return TRUE;
}

gboolean GtkShellWindow::on_emit(WebKitUserContentManager*, JSCValue* message,
                                 WebKitScriptMessageReply* reply, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  const auto event =
      jsc_value_is_object(message) ? property_string(message, "event") : std::nullopt;
  if (!event) {
    reply_with(reply, message, Reply::error("invalid event message"));
    return TRUE;
  }
  // The payload arrives as JSON text from the page's JSON.stringify; it is checked before it
  // becomes part of a script run in every page.
  const auto payload = property_string(message, "payload");
  if (!payload || !is_json(*payload)) {
    reply_with(reply, message, Reply::error("event payload is not JSON"));
    return TRUE;
  }
  w->app_.deliver(*event, *payload);
  reply_with(reply, message, Reply::value("null"));
  return TRUE;
}

// Runs `task` on the main thread: at once when already there, otherwise from the main loop.
void run_on_main(std::thread::id main_thread, std::function<void()> task) {
  if (std::this_thread::get_id() == main_thread) {
    task();
    return;
  }
  g_idle_add_full(
      G_PRIORITY_HIGH,
      [](gpointer data) -> gboolean {
        std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data));
        (*owned)();
        return G_SOURCE_REMOVE;
      },
      new std::function<void()>(std::move(task)), nullptr);
}

// A channel answer that may come later and from any thread. The reply object is touched
// only on the main thread; an answer that never comes still settles the page's promise.
class PendingReply {
 public:
  PendingReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}
  ~PendingReply() {
    webkit_script_message_reply_unref(reply_);
    g_object_unref(context_);
  }
  PendingReply(const PendingReply&) = delete;
  PendingReply& operator=(const PendingReply&) = delete;

  void answer(const Reply& answer) {
    if (!answer.ok) {
      webkit_script_message_reply_return_error_message(reply_, answer.text.c_str());
      return;
    }
    GObjectPtr<JSCValue> value(
        jsc_value_new_from_json(context_, answer.text.empty() ? "null" : answer.text.c_str()));
    if (!value) value.reset(jsc_value_new_null(context_));
    webkit_script_message_reply_return_value(reply_, value.get());
  }

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

// Hands the pending reply to the first answer; whoever drops the last copy of an unanswered
// responder answers with an error instead.
struct ReplySlot {
  std::thread::id main_thread;
  std::atomic<PendingReply*> pending;

  void settle(Reply answer) {
    if (PendingReply* p = pending.exchange(nullptr)) {
      run_on_main(main_thread, [p, answer = std::move(answer)] {
        p->answer(answer);
        delete p;
      });
    }
  }
  ~ReplySlot() { settle(Reply::error("the message was not answered")); }
};

void GtkShellWindow::on_channel_message(const Channel& channel, JSCValue* message,
                                        WebKitScriptMessageReply* reply) {
  std::string text;
  if (jsc_value_is_string(message)) {
    GCharPtr raw(jsc_value_to_string(message));
    text = raw.get();
  } else {
    GCharPtr json(jsc_value_to_json(message, 0));
    text = json ? json.get() : "null";
  }
  auto slot = std::make_shared<ReplySlot>();
  slot->main_thread = app_.main_thread_;
  slot->pending = new PendingReply(reply, jsc_value_get_context(message));
  channel.handler(app_, *this, text, [slot](Reply answer) { slot->settle(std::move(answer)); });
}

gboolean GtkShellWindow::on_channel(WebKitUserContentManager*, JSCValue* message,
                                    WebKitScriptMessageReply* reply, gpointer data) {
  auto* binding = static_cast<ChannelBinding*>(data);
  binding->window->on_channel_message(*binding->channel, message, reply);
  return TRUE;
}

gboolean GtkShellWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type, gpointer self) {
  auto* w = static_cast<GtkShellWindow*>(self);
  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION) return FALSE;
  // The bridge is for our own pages only: the windows never navigate anywhere else.
  WebKitNavigationAction* action = webkit_navigation_policy_decision_get_navigation_action(
      WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  const std::string& dev = w->app_.config().dev_url;
  const std::string_view target = uri ? uri : "";
  const bool ours = target.starts_with(kOrigin) || (!dev.empty() && target.starts_with(dev)) ||
                    target == "about:blank";
  if (ours) return FALSE;
  webkit_policy_decision_ignore(decision);
  return TRUE;
}

gboolean GtkShellWindow::on_context_menu(WebKitWebView*, WebKitContextMenu*, GdkEvent*,
                                         WebKitHitTestResult* hit, gpointer) {
  // The browser's own menu (back, reload, ...) means nothing in an application window;
  // text fields keep their cut / copy / paste menu.
  return webkit_hit_test_result_context_is_editable(hit) ? FALSE : TRUE;
}

// ---- application -------------------------------------------------------------------------

void GtkShellApp::on_scheme_request(WebKitURISchemeRequest* request, gpointer self) {
  auto* app = static_cast<GtkShellApp*>(self);
  std::optional<Asset> asset;
  if (app->config_.assets) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    asset = app->config_.assets(path ? path : "/");
  }
  if (!asset) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  auto* body = new std::string(std::move(asset->body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  GObjectPtr<GInputStream> stream(g_memory_input_stream_new_from_bytes(bytes));
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);
  GObjectPtr<WebKitURISchemeResponse> response(
      webkit_uri_scheme_response_new(stream.get(), length));
  const std::string type(asset->content_type);
  webkit_uri_scheme_response_set_content_type(response.get(), type.c_str());
  // Response.headers in the page only sees what is in the HTTP headers.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_replace(headers, "Content-Type", type.c_str());
  soup_message_headers_replace(headers, "Content-Length", std::to_string(length).c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_response_set_status(response.get(), 200, nullptr);
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

gboolean GtkShellApp::on_wake(gint fd, GIOCondition, gpointer self) {
  std::uint64_t count;
  while (read(fd, &count, sizeof count) > 0) {
  }
  static_cast<GtkShellApp*>(self)->drain_events();
  return G_SOURCE_CONTINUE;
}

gboolean GtkShellApp::on_hand_over(gint, GIOCondition, gpointer self) {
  auto* app = static_cast<GtkShellApp*>(self);
  if (app->guard_->accept_hand_over() && app->config_.on_second_instance)
    app->config_.on_second_instance(*app);
  return G_SOURCE_CONTINUE;
}

std::optional<std::string> GtkShellApp::start() {
  // Only the program name: an application name would also become the title of the
  // toolkit's invisible leader window, a second window titled like the main one.
  g_set_prgname("sonitap");
  if (!gtk_init_check(nullptr, nullptr))
    return "cannot open the display (GTK initialisation failed)";

  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) return std::string("cannot create the event wake-up descriptor");
  // Above the toolkit's redraw and input priorities: input events are on the key-to-sound path.
  g_unix_fd_add_full(G_PRIORITY_HIGH, wake_fd_, G_IO_IN, on_wake, this, nullptr);
  g_unix_fd_add_full(G_PRIORITY_DEFAULT, guard_->fd(), G_IO_IN, on_hand_over, this, nullptr);

  if (config_.icon) {
    GObjectPtr<GdkPixbufLoader> loader(gdk_pixbuf_loader_new());
    const auto& body = config_.icon->body;
    if (gdk_pixbuf_loader_write(loader.get(), reinterpret_cast<const guchar*>(body.data()),
                                body.size(), nullptr) &&
        gdk_pixbuf_loader_close(loader.get(), nullptr)) {
      if (GdkPixbuf* pixbuf = gdk_pixbuf_loader_get_pixbuf(loader.get()))
        gtk_window_set_default_icon(pixbuf);
    } else {
      gdk_pixbuf_loader_close(loader.get(), nullptr);
    }
  }

  // Local storage and caches live in the same per-user folders on every start, so the
  // user's settings persist.
  const std::string data_dir = std::string(g_get_user_data_dir()) + "/sonitap";
  const std::string cache_dir = std::string(g_get_user_cache_dir()) + "/sonitap";
  GObjectPtr<WebKitWebsiteDataManager> data(webkit_website_data_manager_new(
      "base-data-directory", data_dir.c_str(), "base-cache-directory", cache_dir.c_str(), nullptr));
  context_.reset(webkit_web_context_new_with_website_data_manager(data.get()));
  // The pages come from memory; a browser-sized cache would only hold copies of them.
  webkit_web_context_set_cache_model(context_.get(), WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
  webkit_web_context_register_uri_scheme(context_.get(), kScheme, on_scheme_request, this, nullptr);

  const std::string base = config_.dev_url.empty() ? std::string(kOrigin) : config_.dev_url;
  for (const WindowDefinition& def : config_.windows) {
    WebKitWebView* related = windows_.empty() ? nullptr : windows_.front()->view();
    windows_.push_back(std::make_unique<GtkShellWindow>(*this, def, related));
    windows_.back()->load(base + def.page);
  }
  for (std::size_t i = 0; i < windows_.size(); ++i)
    if (config_.windows[i].visible) windows_[i]->show();
  return std::nullopt;
}

void GtkShellApp::close_windows() {
  for (auto& w : windows_) w->hide();
  windows_.clear();
  // Let the web processes hear about the closed pages before the process goes.
  while (gtk_events_pending()) gtk_main_iteration_do(FALSE);
}

}  // namespace

RunResult run(Configuration configuration) {
  std::string key = configuration.identifier;
  if (!configuration.diagnostics.instance_key.empty())
    key += "-" + configuration.diagnostics.instance_key;
  auto acquired = SingleInstance::acquire(key);
  if (std::holds_alternative<SingleInstance::HandedOver>(acquired)) return {0, std::nullopt};
  if (auto* error = std::get_if<SingleInstance::Error>(&acquired)) return {1, error->message};

  // The application object is never destroyed: the capture thread may still emit into it
  // while the process ends.
  auto* app = new GtkShellApp(std::move(configuration));
  app->guard_.emplace(std::move(std::get<SingleInstance>(acquired)));
  if (auto error = app->start()) return {1, *error};
  if (app->config_.setup) {
    try {
      app->config_.setup(*app);
    } catch (const std::exception& e) {
      return {1, e.what()};
    } catch (...) {
      return {1, "setup failed"};
    }
  }
  if (!app->exit_code_) app->run_loop();
  app->close_windows();
  return {app->exit_code(), std::nullopt};
}

}  // namespace sonitap::shell
