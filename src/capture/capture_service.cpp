#include "capture/capture_service.hpp"

#include <thread>
#include <utility>

#include "capture/input_messages.hpp"
#include "capture/listener_choice.hpp"
#include "capture/overlay_follow.hpp"

namespace sonitap::capture {

namespace {

constexpr auto kRelaxed = std::memory_order_relaxed;

bool dispatch(shell::App& app, const InputEvent& event, bool played) {
  using Kind = InputEvent::Kind;
  switch (event.kind) {
    case Kind::KeyPress:
      return emit_key_event(app, KeyMessageType::KeyDown, event.virtual_key, played);
    case Kind::KeyRelease:
      return emit_key_event(app, KeyMessageType::KeyUp, event.virtual_key, played);
    case Kind::ButtonPress: {
      auto payload = GlobalMousePayload::button_message(MouseMessageType::MouseDown, event.button);
      payload.played = played;
      return emit_mouse_event(app, payload);
    }
    case Kind::ButtonRelease: {
      auto payload = GlobalMousePayload::button_message(MouseMessageType::MouseUp, event.button);
      payload.played = played;
      return emit_mouse_event(app, payload);
    }
    case Kind::MouseMove:
      return emit_mouse_event(app, GlobalMousePayload::move_message(event.x, event.y));
    case Kind::Wheel: {
      // The pages only know a vertical wheel; a horizontal step goes out as a zero turn.
      auto payload = GlobalMousePayload::wheel_message(event.delta_y);
      payload.played = played;
      return emit_mouse_event(app, payload);
    }
  }
  return false;
}

}  // namespace

void handle_input_event(shell::App& app, AppState& state, const InputEvent& event, InputSounder* sounder,
                        MuteShortcutWatcher* shortcut) {
  // Readiness says the listener works at all, so it is set before the gate is looked at.
  state.nativeReady.store(true, kRelaxed);
  // The shortcut works whether or not the sounds follow other programs.
  const bool shortcut_press = shortcut != nullptr && shortcut->observe(event);
  // The floating keyboard follows the pointer whether or not the sounds follow other programs.
  if (event.kind == InputEvent::Kind::MouseMove) follow_pointer(app, state, event.x, event.y);
  if (!state.globalCapture.load(kRelaxed) && !state.miniKeyboardOverlayVisible.load(kRelaxed))
    return;
  state.eventsReceivedFromHook.fetch_add(1, kRelaxed);
  // The sound first: the message costs more than starting it. The page must not play what
  // has to stay silent either.
  const bool silent = shortcut_press || state.soundMuted.load(kRelaxed);
  const bool played = (sounder != nullptr && sounder->sound(event, silent)) || silent;
  bool sent = false;
  try {
    sent = dispatch(app, event, played);
  } catch (...) {
    // Nothing may unwind into the listener's C callback; a failed emission is just unsent.
  }
  if (sent) state.eventsSentToRenderer.fetch_add(1, kRelaxed);
}

void start_capture_service(shell::App& app, SharedAppState state, std::unique_ptr<Listener> listener,
                           InputSounder* sounder, MuteShortcutWatcher* shortcut) {
  std::thread([&app, state = std::move(state), listener = std::move(listener), sounder, shortcut] {
    if (!listener) return;
    AppState* shared = state.get();
    try {
      // listen() only returns when listening could not start; that failure stays silent
      // and shows only as "nativeReady" remaining false.
      (void)listener->listen(
          [&app, shared, sounder, shortcut](const InputEvent& event) {
            handle_input_event(app, *shared, event, sounder, shortcut);
          });
    } catch (...) {
    }
  }).detach();

  if (app.window(shell::kMainWindow) != nullptr) (void)emit_capture_state(app, true);
}

std::string hook_state_json(const AppState& state) {
  const bool global_capture = state.globalCapture.load(kRelaxed);
  const bool overlay_visible = state.miniKeyboardOverlayVisible.load(kRelaxed);
  const bool native_ready = state.nativeReady.load(kRelaxed);
  const auto received = state.eventsReceivedFromHook.load(kRelaxed);
  const auto sent = state.eventsSentToRenderer.load(kRelaxed);
  const bool devices = state.inputDevicesListener.load(kRelaxed);
  const bool wayland = state.waylandSession.load(kRelaxed);
  const bool denied = state.inputDevicesDenied.load(kRelaxed);

  PayloadWriter out;
  out.begin();
  out.key("hookRunning");
  out.boolean(global_capture || overlay_visible);
  out.key("nativeReady");
  out.boolean(native_ready);
  out.key("eventsReceivedFromHook");
  out.unsigned_integer(received);
  out.key("eventsSentToRenderer");
  out.unsigned_integer(sent);
  out.key("listener");
  out.string(listener_name(devices ? ListenerKind::InputDevices : ListenerKind::X11Record));
  out.key("waylandSession");
  out.boolean(wayland);
  out.key("inputDevicesDenied");
  out.boolean(denied);
  out.end();
  return std::string(out.text());
}

}  // namespace sonitap::capture
