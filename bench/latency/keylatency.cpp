// Key-to-sound latency: injects key presses with XTEST at known CLOCK_MONOTONIC times,
// records the sink's monitor with a small recording latency, timestamps every read and
// finds each press's sound onset. A loopback click written straight into the sink first
// calibrates the recording path's own timing error.
//
// A RECORD client of its own dates each press as a global input listener receives it.
//
// Usage: keylatency --source <sink>.monitor [--sink <sink>] [--presses 60] [--warmup 5]
//                   [--gap-ms 400] [--key a] [--threshold-db -40] [--window-ms 250] [--trace 1]
// Needs DISPLAY (the X server the program listens on) and a reachable sound server.
// With --trace 1 it also prints one line per measured press for further analysis:
//   clock <CLOCK_REALTIME - CLOCK_MONOTONIC, ns>
//   press <index> <press ns> <recorded ns | -1> <sound ns | -1>   (monotonic, calibrated)

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/record.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "monotonic_clock.hpp"
#include "onset_detector.hpp"

namespace {

using sonitap::bench::Recording;

constexpr int kRate = 44100;
constexpr int kChannels = 2;

using sonitap::bench::now_ns;
using sonitap::bench::sleep_until_ns;

struct Options {
  std::string source;
  std::string sink;
  int presses = 60;
  int warmup = 5;
  int gap_ms = 400;
  bool trace = false;
  std::string key = "a";
  double threshold_db = -40;
  int window_ms = 250;
};

Options parse(int argc, char** argv) {
  Options o;
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string flag = argv[i];
    std::string value = argv[i + 1];
    if (flag == "--source") o.source = value;
    else if (flag == "--sink") o.sink = value;
    else if (flag == "--presses") o.presses = std::atoi(value.c_str());
    else if (flag == "--warmup") o.warmup = std::atoi(value.c_str());
    else if (flag == "--trace") o.trace = value != "0";
    else if (flag == "--gap-ms") o.gap_ms = std::atoi(value.c_str());
    else if (flag == "--key") o.key = value;
    else if (flag == "--threshold-db") o.threshold_db = std::atof(value.c_str());
    else if (flag == "--window-ms") o.window_ms = std::atoi(value.c_str());
    else {
      std::fprintf(stderr, "unknown option %s\n", flag.c_str());
      std::exit(2);
    }
  }
  return o;
}

// Records the monitor on its own thread, timestamping every read. A read returns once the
// sink has rendered its last frame, so each read bounds the recording's start from above
// by (return time - frames so far); date_chunks turns those bounds into a date per chunk.
// What remains constant (the sink's own block latency) is measured by the loopback
// calibration.
class MonitorRecorder {
 public:
  static constexpr int kFrames = 88;  // 2 ms per read

  explicit MonitorRecorder(const std::string& source) {
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, kChannels};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = static_cast<std::uint32_t>(pa_usec_to_bytes(5000, &spec));
    int error = 0;
    stream_ = pa_simple_new(nullptr, "sonitap-keylatency", PA_STREAM_RECORD,
                            source.empty() ? nullptr : source.c_str(), "monitor", &spec,
                            nullptr, &attr, &error);
    if (!stream_) {
      std::fprintf(stderr, "cannot record %s: %s\n", source.c_str(), pa_strerror(error));
      std::exit(1);
    }
    thread_ = std::thread([this] { run(); });
  }

  ~MonitorRecorder() {
    stop_ = true;
    thread_.join();
    pa_simple_free(stream_);
  }

  // The recording so far; `gaps` counts the places where the recorder lost frames.
  Recording snapshot(int* gaps = nullptr) {
    std::vector<sonitap::bench::Read> reads;
    Recording r;
    {
      std::lock_guard lock(mutex_);
      r.samples = samples_;
      reads = reads_;
    }
    r.rate = kRate;
    r.chunk_frames = kFrames;
    const int jumps = sonitap::bench::date_chunks(reads, kRate, 250, r.chunk_start_ns, kFrames);
    if (gaps) *gaps = jumps;
    return r;
  }

 private:
  void run() {
    // Best effort: a real-time slot keeps the reads prompt on a busy machine.
    sched_param param{};
    param.sched_priority = 20;
    pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
    std::vector<float> chunk(kFrames * kChannels);
    while (!stop_) {
      int error = 0;
      if (pa_simple_read(stream_, chunk.data(), chunk.size() * sizeof(float), &error) < 0) {
        std::fprintf(stderr, "record failed: %s\n", pa_strerror(error));
        return;
      }
      const std::int64_t returned = now_ns();
      std::lock_guard lock(mutex_);
      for (int i = 0; i < kFrames; ++i) {
        samples_.push_back(std::max(std::fabs(chunk[i * 2]), std::fabs(chunk[i * 2 + 1])));
      }
      reads_.push_back({static_cast<std::int64_t>(samples_.size()), returned});
    }
  }

  pa_simple* stream_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::vector<float> samples_;
  std::vector<sonitap::bench::Read> reads_;
};

// Writes one short click into the sink through a low-latency playback stream and returns
// the monotonic time at which it should be heard there. The stream asks for the program's
// own buffering (256 frames, written 128 at a time): PipeWire runs its whole graph, the
// monitor included, at the period its most demanding stream asks for, and the monitor's
// dating error that this click measures depends on that period.
std::optional<std::int64_t> play_loopback_click(const std::string& sink) {
  constexpr std::uint32_t kFrameBytes = kChannels * sizeof(float);
  pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, kRate, kChannels};
  pa_buffer_attr attr{};
  attr.maxlength = static_cast<std::uint32_t>(-1);
  attr.tlength = 256 * kFrameBytes;
  attr.prebuf = 128 * kFrameBytes;
  attr.minreq = 128 * kFrameBytes;
  int error = 0;
  pa_simple* out = pa_simple_new(nullptr, "sonitap-keylatency", PA_STREAM_PLAYBACK,
                                 sink.empty() ? nullptr : sink.c_str(), "calibration", &spec,
                                 nullptr, &attr, &error);
  if (!out) return std::nullopt;
  std::vector<float> silence(kRate / 50 * kChannels, 0.0f);
  pa_simple_write(out, silence.data(), silence.size() * sizeof(float), &error);
  pa_simple_drain(out, &error);
  std::vector<float> click(kRate / 100 * kChannels, 0.0f);
  for (std::size_t i = 0; i < click.size(); ++i) click[i] = 0.5f;
  const std::int64_t written = now_ns();
  const pa_usec_t latency = pa_simple_get_latency(out, &error);
  pa_simple_write(out, click.data(), click.size() * sizeof(float), &error);
  pa_simple_drain(out, &error);
  pa_simple_free(out);
  return written + static_cast<std::int64_t>(latency) * 1000;
}

// Dates every key press the X server reports to RECORD clients, as the program's own
// global listener gets them: a second client on the same extension.
class PressRecorder {
 public:
  explicit PressRecorder(KeyCode keycode) : keycode_(keycode), wake_(eventfd(0, EFD_CLOEXEC)) {
    control_ = XOpenDisplay(nullptr);
    data_ = XOpenDisplay(nullptr);
    int major = 0, minor = 0;
    if (!control_ || !data_ || !XRecordQueryVersion(control_, &major, &minor)) return;
    XRecordRange* range = XRecordAllocRange();
    range->device_events.first = KeyPress;
    range->device_events.last = KeyPress;
    XRecordClientSpec clients = XRecordAllClients;
    context_ = XRecordCreateContext(control_, 0, &clients, 1, &range, 1);
    XFree(range);
    XSync(control_, False);
    if (context_ == 0 || !XRecordEnableContextAsync(data_, context_, on_record, reinterpret_cast<XPointer>(this))) {
      context_ = 0;
      return;
    }
    thread_ = std::thread([this] { run(); });
  }

  ~PressRecorder() {
    if (thread_.joinable()) {
      const std::uint64_t one = 1;
      (void)!write(wake_, &one, sizeof one);
      thread_.join();
      XRecordDisableContext(control_, context_);
      XRecordFreeContext(control_, context_);
      XSync(control_, False);
    }
    if (data_) XCloseDisplay(data_);
    if (control_) XCloseDisplay(control_);
    close(wake_);
  }

  bool ok() const { return context_ != 0; }

  std::vector<std::int64_t> times() {
    std::lock_guard lock(mutex_);
    return times_;
  }

 private:
  static void on_record(XPointer self, XRecordInterceptData* data) {
    auto* recorder = reinterpret_cast<PressRecorder*>(self);
    if (data->category == XRecordFromServer && data->data != nullptr &&
        data->data[0] == KeyPress && data->data[1] == recorder->keycode_) {
      const std::int64_t t = now_ns();
      std::lock_guard lock(recorder->mutex_);
      recorder->times_.push_back(t);
    }
    XRecordFreeData(data);
  }

  void run() {
    pollfd fds[2] = {{ConnectionNumber(data_), POLLIN, 0}, {wake_, POLLIN, 0}};
    for (;;) {
      XRecordProcessReplies(data_);
      if (poll(fds, 2, -1) < 0 && errno != EINTR) break;
      if (fds[1].revents != 0) break;
    }
  }

  KeyCode keycode_;
  int wake_;
  Display* control_ = nullptr;
  Display* data_ = nullptr;
  XRecordContext context_ = 0;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::int64_t> times_;
};

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  const double pos = p * (v.size() - 1);
  const auto lo = static_cast<std::size_t>(std::floor(pos));
  const auto hi = std::min(lo + 1, v.size() - 1);
  return v[lo] + (v[hi] - v[lo]) * (pos - lo);
}

std::int64_t realtime_minus_monotonic_ns() {
  timespec real{}, mono{};
  clock_gettime(CLOCK_MONOTONIC, &mono);
  clock_gettime(CLOCK_REALTIME, &real);
  return (static_cast<std::int64_t>(real.tv_sec) - mono.tv_sec) * 1'000'000'000 + (real.tv_nsec - mono.tv_nsec);
}

// Presses and releases `keycode` once, holding it briefly; returns the press time.
std::int64_t press_key(Display* dpy, KeyCode keycode) {
  const std::int64_t t = now_ns();
  XTestFakeKeyEvent(dpy, keycode, True, 0);
  XFlush(dpy);
  sleep_until_ns(t + 40'000'000);
  XTestFakeKeyEvent(dpy, keycode, False, 0);
  XFlush(dpy);
  return t;
}

// The first recorded time in [from, until), or -1.
std::int64_t first_between(const std::vector<std::int64_t>& times, std::int64_t from, std::int64_t until) {
  for (const std::int64_t t : times)
    if (t >= from && t < until) return t;
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  const Options opt = parse(argc, argv);
  Display* dpy = XOpenDisplay(nullptr);
  if (!dpy) {
    std::fprintf(stderr, "cannot open the X display\n");
    return 1;
  }
  const KeyCode keycode = XKeysymToKeycode(dpy, XStringToKeysym(opt.key.c_str()));
  if (keycode == 0) {
    std::fprintf(stderr, "no key code for %s\n", opt.key.c_str());
    return 1;
  }
  const float threshold = static_cast<float>(std::pow(10.0, opt.threshold_db / 20.0));
  const std::int64_t window_ns = static_cast<std::int64_t>(opt.window_ms) * 1'000'000;

  MonitorRecorder recorder(opt.source);
  PressRecorder record_client(keycode);
  if (!record_client.ok()) std::fprintf(stderr, "no RECORD extension: press delivery is not dated\n");
  sleep_until_ns(now_ns() + 3'000'000'000);  // the monitor needs over a second to start

  // Calibration: how far the recorder's dating is off for sound of known arrival.
  double calibration_ms = 0;
  if (auto expected = play_loopback_click(opt.sink)) {
    sleep_until_ns(now_ns() + 200'000'000);
    const Recording rec = recorder.snapshot();
    if (auto onset = sonitap::bench::find_onset(rec, *expected - 50'000'000,
                                                *expected + 200'000'000, threshold)) {
      calibration_ms = (*onset - *expected) / 1e6;
    } else {
      std::fprintf(stderr, "calibration click not heard (recording %zu samples, click expected "
                   "at %.3f s)\n", rec.samples.size(), *expected / 1e9);
    }
  }

  // Unmeasured presses first: the first sounds after a quiet start are not typical.
  std::int64_t next = now_ns() + 300'000'000;
  for (int i = 0; i < opt.warmup; ++i) {
    sleep_until_ns(next);
    next = press_key(dpy, keycode) + static_cast<std::int64_t>(opt.gap_ms) * 1'000'000;
  }

  std::vector<std::int64_t> press_times;
  std::uint32_t jitter = 12345;
  for (int i = 0; i < opt.presses; ++i) {
    sleep_until_ns(next);
    const std::int64_t t = press_key(dpy, keycode);
    press_times.push_back(t);
    jitter = jitter * 1103515245u + 12345u;
    next = t + static_cast<std::int64_t>(opt.gap_ms) * 1'000'000 +
           static_cast<std::int64_t>((jitter >> 16) % 50) * 1'000'000;
  }
  sleep_until_ns(now_ns() + window_ns + 100'000'000);
  int gaps = 0;
  const Recording rec = recorder.snapshot(&gaps);
  const std::vector<std::int64_t> delivered = record_client.times();

  std::vector<double> latencies;
  std::vector<double> deliveries;
  int missed = 0;
  int noisy = 0;
  if (opt.trace) std::printf("clock %lld\n", static_cast<long long>(realtime_minus_monotonic_ns()));
  for (std::size_t i = 0; i < press_times.size(); ++i) {
    const std::int64_t t = press_times[i];
    const std::int64_t record_ns = first_between(delivered, t, t + window_ns);
    if (record_ns >= 0) deliveries.push_back((record_ns - t) / 1e6);
    std::int64_t sound_ns = -1;
    // A window that already sounds just before the press would hide the onset.
    if (sonitap::bench::find_onset(rec, t - 5'000'000, t, threshold)) {
      ++noisy;
    } else if (auto onset = sonitap::bench::find_onset(rec, t, t + window_ns, threshold)) {
      sound_ns = *onset - static_cast<std::int64_t>(calibration_ms * 1e6);
      latencies.push_back((sound_ns - t) / 1e6);
    } else {
      ++missed;
    }
    if (opt.trace) {
      std::printf("press %zu %lld %lld %lld\n", i, static_cast<long long>(t),
                  static_cast<long long>(record_ns), static_cast<long long>(sound_ns));
    }
  }
  XCloseDisplay(dpy);

  std::printf("presses %d  heard %zu  missed %d  masked %d  calibration %.2f ms  recorder gaps %d\n",
              opt.presses, latencies.size(), missed, noisy, calibration_ms, gaps);
  if (!deliveries.empty()) {
    std::printf("X server to RECORD client ms: median %.2f  p90 %.2f  max %.2f\n",
                percentile(deliveries, 0.5), percentile(deliveries, 0.9),
                *std::max_element(deliveries.begin(), deliveries.end()));
  }
  if (latencies.empty()) return 1;
  std::printf("key-to-sound ms: median %.1f  p90 %.1f  min %.1f  max %.1f\n",
              percentile(latencies, 0.5), percentile(latencies, 0.9),
              *std::min_element(latencies.begin(), latencies.end()),
              *std::max_element(latencies.begin(), latencies.end()));
  return 0;
}
