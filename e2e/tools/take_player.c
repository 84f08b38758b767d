// Plays a take into one sink of the sound server and presses its keys through XTEST at the
// moments their sounds begin, `lead` milliseconds before (a key's sound follows its switch).
// The moments are read off the stream's own clock (frames written less the server's
// latency), so they hold however busy the machine is.
//
// Usage: take-player <file.wav> <sink> <lead-ms> <keysym>:<press-s>:<release-s>...
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sndfile.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { MAX_ACTIONS = 256 };

struct action {
  double at;  // seconds of the take
  KeyCode key;
  int press;
  int done;
};

int main(int argc, char** argv) {
  if (argc < 5) {
    fprintf(stderr, "usage: take-player <file.wav> <sink> <lead-ms> <keysym>:<press-s>:<release-s>...\n");
    return 2;
  }
  SF_INFO info = {0};
  SNDFILE* file = sf_open(argv[1], SFM_READ, &info);
  if (!file || info.channels != 1) {
    fprintf(stderr, "take-player: %s: not a mono sound file\n", argv[1]);
    return 1;
  }
  float* take = malloc(sizeof(float) * (size_t)info.frames);
  sf_readf_float(file, take, info.frames);
  sf_close(file);

  Display* display = XOpenDisplay(NULL);
  if (!display) {
    fprintf(stderr, "take-player: no display\n");
    return 1;
  }
  struct action actions[MAX_ACTIONS];
  int count = 0;
  for (int i = 4; i < argc && count + 2 <= MAX_ACTIONS; i++) {
    char name[64];
    double press, release;
    if (sscanf(argv[i], "%63[^:]:%lf:%lf", name, &press, &release) != 3) {
      fprintf(stderr, "take-player: bad key %s\n", argv[i]);
      return 2;
    }
    const KeyCode key = XKeysymToKeycode(display, XStringToKeysym(name));
    actions[count++] = (struct action){press, key, 1, 0};
    actions[count++] = (struct action){release, key, 0, 0};
  }
  const double lead = atof(argv[3]) / 1000;

  const pa_sample_spec spec = {PA_SAMPLE_FLOAT32NE, (uint32_t)info.samplerate, 1};
  const size_t chunk = (size_t)info.samplerate / 200;  // 5 ms
  pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)(4 * chunk * sizeof(float)), (uint32_t)-1, (uint32_t)-1, (uint32_t)-1};
  int error = 0;
  pa_simple* stream = pa_simple_new(NULL, "take-player", PA_STREAM_PLAYBACK, argv[2], "take", &spec, NULL, &attr, &error);
  if (!stream) {
    fprintf(stderr, "take-player: %s\n", pa_strerror(error));
    return 1;
  }
  for (sf_count_t written = 0; written < info.frames;) {
    const size_t n = (size_t)(info.frames - written) < chunk ? (size_t)(info.frames - written) : chunk;
    if (pa_simple_write(stream, take + written, n * sizeof(float), &error) < 0) break;
    written += (sf_count_t)n;
    const pa_usec_t latency = pa_simple_get_latency(stream, &error);
    const double heard = (double)written / info.samplerate - (double)latency / 1e6;
    for (int i = 0; i < count; i++) {
      if (actions[i].done || actions[i].at - lead > heard) continue;
      XTestFakeKeyEvent(display, actions[i].key, actions[i].press, CurrentTime);
      XFlush(display);
      actions[i].done = 1;
    }
  }
  pa_simple_drain(stream, &error);
  for (int i = 0; i < count; i++)
    if (!actions[i].done) XTestFakeKeyEvent(display, actions[i].key, actions[i].press, CurrentTime);
  XFlush(display);
  pa_simple_free(stream);
  XCloseDisplay(display);
  free(take);
  return 0;
}
