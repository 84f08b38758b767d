#include "capture/x11/record_listener.hpp"

#include <X11/Xlib.h>
#include <X11/extensions/record.h>
#include <X11/keysym.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "capture/x11/recorded_event.hpp"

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

// The server sends recorded data only when it flushes output to some client. Input that
// no client has asked for (a pointer moving over the bare desktop, a key while the root
// window has the focus) would then wait for unrelated traffic. Asking for those events on
// the root window ourselves makes every such event produce output, and with it the flush.
// Button presses on the root are left to the window manager, which owns them.
constexpr long kFlushingEvents = KeyPressMask | KeyReleaseMask | ButtonReleaseMask |
                                 PointerMotionMask;

void discard_events(Display* display) {
  XEvent event;
  while (XPending(display) > 0) XNextEvent(display, &event);
}

}  // namespace

RecordListener::RecordListener() : wake_fd_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

RecordListener::~RecordListener() {
  if (wake_fd_ >= 0) close(wake_fd_);
}

void RecordListener::stop() {
  const std::uint64_t one = 1;
  if (wake_fd_ >= 0) (void)!write(wake_fd_, &one, sizeof one);
}

std::string RecordListener::listen(Callback callback) {
  if (wake_fd_ < 0) return "cannot create the wake-up descriptor";
  // Two connections: `control` makes and ends the context and receives the events that
  // force flushes; `data` is given over to the recorded stream.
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
  const XRecordContext context = XRecordCreateContext(control.get(), 0, &clients, 1, &range, 1);
  XFree(range);
  if (context == 0) return "cannot create a RECORD context";

  DisplayHandle data(XOpenDisplay(nullptr));
  Session session{std::move(callback), find_num_lock_mask(control.get())};
  XSelectInput(control.get(), DefaultRootWindow(control.get()), kFlushingEvents);
  XSync(control.get(), False);
  if (!data || !XRecordEnableContextAsync(data.get(), context, on_record,
                                          reinterpret_cast<XPointer>(&session))) {
    XRecordFreeContext(control.get(), context);
    XSync(control.get(), False);
    return "cannot enable the RECORD context";
  }

  pollfd fds[3] = {{ConnectionNumber(data.get()), POLLIN, 0},
                   {ConnectionNumber(control.get()), POLLIN, 0},
                   {wake_fd_, POLLIN, 0}};
  for (;;) {
    // Handles whatever has arrived, including data Xlib already read into its buffers, so
    // that poll() below only waits when there is nothing left to do.
    XRecordProcessReplies(data.get());
    discard_events(control.get());
    if (poll(fds, 3, -1) < 0 && errno != EINTR) break;
    if (fds[2].revents != 0) break;
  }

  XRecordDisableContext(control.get(), context);
  XRecordFreeContext(control.get(), context);
  XSync(control.get(), False);
  std::uint64_t count = 0;
  (void)!read(wake_fd_, &count, sizeof count);
  return {};
}

}  // namespace sonitap::capture::x11
