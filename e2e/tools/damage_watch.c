/* Prints every rectangle drawn into one X window, as the XDamage extension reports it:
 * one line "<ms since start> <x> <y> <width> <height>" per rectangle, in window
 * coordinates, flushed at once. Runs until stdin closes or it is signalled.
 *
 *   damage-watch <window id, decimal or 0x hex>
 */
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static double now_ms(void) {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: damage-watch <window id>\n");
    return 2;
  }
  char *end = NULL;
  const Window window = strtoul(argv[1], &end, 0);
  if (!end || *end != '\0' || window == 0) {
    fprintf(stderr, "damage-watch: not a window id: %s\n", argv[1]);
    return 2;
  }
  Display *dpy = XOpenDisplay(NULL);
  if (!dpy) {
    fprintf(stderr, "damage-watch: cannot open the display\n");
    return 1;
  }
  int event_base = 0, error_base = 0;
  if (!XDamageQueryExtension(dpy, &event_base, &error_base)) {
    fprintf(stderr, "damage-watch: the X server has no DAMAGE extension\n");
    return 1;
  }
  XDamageCreate(dpy, window, XDamageReportRawRectangles);
  XSync(dpy, False);
  printf("ready\n");
  fflush(stdout);

  const double start = now_ms();
  struct pollfd fds[2] = {{ConnectionNumber(dpy), POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
  for (;;) {
    while (XPending(dpy)) {
      XEvent event;
      XNextEvent(dpy, &event);
      if (event.type != event_base + XDamageNotify) continue;
      const XDamageNotifyEvent *damage = (const XDamageNotifyEvent *)&event;
      printf("%.1f %d %d %u %u\n", now_ms() - start, damage->area.x, damage->area.y,
             damage->area.width, damage->area.height);
    }
    fflush(stdout);
    if (poll(fds, 2, -1) < 0) break;
    if (fds[1].revents & (POLLIN | POLLHUP)) {
      char buffer[64];
      if (read(STDIN_FILENO, buffer, sizeof buffer) <= 0) break;
    }
  }
  XCloseDisplay(dpy);
  return 0;
}
