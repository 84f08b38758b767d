#include "capture/x11/record_listener.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>

#include <string>
#include <utility>

#include "capture/x11/x11_keymap.hpp"

namespace sonitap::capture::x11 {

namespace {

struct DisplayCloser {
  void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;

// The modifier bit Num Lock is bound to; Mod2 on practically every setup.
unsigned find_num_lock_mask(Display* display) {
  unsigned mask = Mod2Mask;
  const KeyCode num_lock = XKeysymToKeycode(display, XK_Num_Lock);
  XModifierKeymap* map = XGetModifierMapping(display);
  if (map == nullptr) return mask;
  if (num_lock != 0) {
    for (int modifier = 0; modifier < 8; ++modifier) {
      for (int i = 0; i < map->max_keypermod; ++i) {
        if (map->modifiermap[modifier * map->max_keypermod + i] == num_lock) mask = 1u << modifier;
      }
    }
  }
  XFreeModifiermap(map);
  return mask;
}

struct Session {
  Listener::Callback callback;
  unsigned num_lock_mask;
};

// Runs on the listening thread for every intercepted protocol unit. It must stay short:
// the server buffers recorded data for this connection while we are busy.
void on_record(XPointer closure, XRecordInterceptData* data) {
  auto* session = reinterpret_cast<Session*>(closure);
  // StartOfData and EndOfData carry no event.
  if (data->category == XRecordFromServer && data->data != nullptr) {
    const auto event = decode_recorded_event(data->data, std::size_t{data->data_len} * 4,
                                             session->num_lock_mask);
    if (event) session->callback(*event);
  }
  XRecordFreeData(data);
}

class RecordListener final : public Listener {
 public:
  std::string listen(Callback callback) override {
    // Two connections: the context is made on one, and the other is given over to
    // delivering recorded data for as long as the context is enabled.
    DisplayHandle control(XOpenDisplay(nullptr));
    if (!control) return "cannot open the X display";
    int major = 0;
    int minor = 0;
    if (!XRecordQueryVersion(control.get(), &major, &minor))
      return "the X server has no RECORD extension";

    XRecordRange* range = XRecordAllocRange();
    if (range == nullptr) return "cannot allocate a RECORD range";
    range->device_events.first = kCoreKeyPress;
    range->device_events.last = kCoreMotionNotify;
    XRecordClientSpec clients = XRecordAllClients;
    const XRecordContext context =
        XRecordCreateContext(control.get(), 0, &clients, 1, &range, 1);
    XFree(range);
    if (context == 0) return "cannot create a RECORD context";
    XSync(control.get(), False);

    DisplayHandle data(XOpenDisplay(nullptr));
    if (!data) {
      XRecordFreeContext(control.get(), context);
      return "cannot open the X display for recorded data";
    }

    Session session{std::move(callback), find_num_lock_mask(control.get())};
    // Blocks, delivering every recorded event to on_record, until the context is disabled.
    const Status enabled =
        XRecordEnableContext(data.get(), context, on_record, reinterpret_cast<XPointer>(&session));
    XRecordFreeContext(control.get(), context);
    return enabled ? std::string() : "cannot enable the RECORD context";
  }
};

}  // namespace

std::unique_ptr<Listener> make_record_listener() { return std::make_unique<RecordListener>(); }

}  // namespace sonitap::capture::x11

namespace sonitap::capture {

std::unique_ptr<Listener> make_platform_listener() { return x11::make_record_listener(); }

}  // namespace sonitap::capture
