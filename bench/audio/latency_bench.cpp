// Output latency and CPU of the native audio path against the running sound server.
// Latency: a click is submitted as a page command would be, and its onset is found in a
// recording of the sink's monitor (the recorder's own buffering makes this an upper bound).
// CPU: process time while idle (output running, nothing playing) and while "typing" at
// 20 presses per second with the reverb on.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "audio/output/pulse_output.hpp"
#include "audio/graph/silence_skipping.hpp"
#include "bench_graph.hpp"

using namespace sonitap::audio;
using Clock = std::chrono::steady_clock;

namespace {

class Recorder {
 public:
  bool open() {
    pa_sample_spec spec{PA_SAMPLE_FLOAT32LE, 44100, 2};
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.fragsize = kChunk * 8;
    int err = 0;
    pa_ = pa_simple_new(nullptr, "sonitap-bench", PA_STREAM_RECORD, nullptr, "monitor", &spec, nullptr, &attr, &err);
    if (!pa_) std::fprintf(stderr, "recording failed: %s\n", pa_strerror(err));
    return pa_ != nullptr;
  }
  void start() {
    thread_ = std::thread([this] { run(); });
  }
  void stop() {
    stop_ = true;
    thread_.join();
    pa_simple_free(pa_);
  }
  void arm() {
    onset_ns_ = 0;
    armed_ = true;
  }
  // Onset time, or nothing within `timeout`.
  std::optional<Clock::time_point> wait(std::chrono::milliseconds timeout) {
    const auto until = Clock::now() + timeout;
    while (Clock::now() < until) {
      if (const auto ns = onset_ns_.load()) return Clock::time_point(Clock::duration(ns));
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    armed_ = false;
    return std::nullopt;
  }

 private:
  static constexpr int kChunk = 32;
  void run() {
    float buf[kChunk * 2];
    while (!stop_) {
      if (pa_simple_read(pa_, buf, sizeof buf, nullptr) < 0) return;
      const auto now = Clock::now();
      if (!armed_) continue;
      for (int i = 0; i < kChunk; ++i) {
        if (std::fabs(buf[2 * i]) > 0.1f) {
          const auto at = now - std::chrono::nanoseconds(static_cast<long>((kChunk - i) * 1e9 / 44100));
          onset_ns_ = at.time_since_epoch().count();
          armed_ = false;
          break;
        }
      }
    }
  }
  pa_simple* pa_ = nullptr;
  std::thread thread_;
  std::atomic<bool> stop_{false}, armed_{false};
  std::atomic<long long> onset_ns_{0};
};

void click(HostAudioEngine& e, std::uint32_t& id) {
  const std::uint32_t src = id++;
  e.create(src, NodeKind::BufferSource);
  e.set_buffer(src, 3);
  e.connect(src, HostAudioEngine::kDestination);
  e.start(src, 0, 0, INFINITY);
  e.release(src);
  e.commit();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

struct Usage {
  double cpu = 0;         // percent of one core
  double wakeups = 0;     // per second
  double server_cpu = 0;  // percent of one core, 0 when unknown
};

// CPU seconds of another process (user + system), from /proc.
double process_cpu_seconds(const char* pid) {
  if (!pid) return 0;
  std::FILE* f = std::fopen((std::string("/proc/") + pid + "/stat").c_str(), "r");
  if (!f) return 0;
  char buf[1024];
  const std::size_t n = std::fread(buf, 1, sizeof buf - 1, f);
  std::fclose(f);
  buf[n] = 0;
  const char* p = std::strrchr(buf, ')');  // the command name may hold spaces
  unsigned long utime = 0, stime = 0;
  if (!p || std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &utime, &stime) != 2) return 0;
  return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

// Usage of this process (all threads) and of the sound server over a stretch of time.
class Meter {
 public:
  explicit Meter(const char* server) : server_(server) {
    getrusage(RUSAGE_SELF, &r0_);
    s0_ = process_cpu_seconds(server_);
    w0_ = Clock::now();
  }
  Usage read() const {
    rusage r1{};
    getrusage(RUSAGE_SELF, &r1);
    const double wall = std::chrono::duration<double>(Clock::now() - w0_).count();
    auto secs = [](const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; };
    const double cpu = secs(r1.ru_utime) - secs(r0_.ru_utime) + secs(r1.ru_stime) - secs(r0_.ru_stime);
    return {cpu / wall * 100, double(r1.ru_nvcsw - r0_.ru_nvcsw) / wall,
            (process_cpu_seconds(server_) - s0_) / wall * 100};
  }

 private:
  const char* server_;
  rusage r0_{};
  double s0_ = 0;
  Clock::time_point w0_;
};

std::string load_average() {
  double load[3] = {0, 0, 0};
  if (getloadavg(load, 3) < 0) return "unknown";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.2f %.2f %.2f", load[0], load[1], load[2]);
  return buf;
}

// Starts the engine's output with a 10 ms full-scale click in buffer 3, and the recorder of
// the sink's monitor. False (with a message) when there is no sound server.
bool start_click_rig(HostAudioEngine& e, Recorder& rec) {
  if (!e.resume()) {
    std::fprintf(stderr, "no sound server reachable\n");
    return false;
  }
  auto click_buffer = std::make_shared<AudioBuffer>(AudioBuffer::silent(2, 441, 44100));
  for (auto& ch : click_buffer->channels) std::fill(ch.begin(), ch.end(), 0.8f);
  e.add_buffer(3, click_buffer);
  if (!rec.open()) return false;
  rec.start();
  return true;
}

// Key-to-sink latency for several fixed buffer sizes.
int latency_bench(std::mt19937& rng, int trials) {
  const std::size_t targets[] = {128, 256, 512, 1024};
  std::printf("%-14s %8s %8s %8s %8s %6s %10s\n", "target_frames", "median", "p90", "max", "missed", "xruns",
              "pa_latency");
  for (std::size_t target : targets) {
    PulseOutput::Options options;
    options.target_frames = target;
    options.max_target_frames = target;  // fixed, to compare the settings themselves
    auto out = std::make_unique<PulseOutput>(options);
    PulseOutput* pulse = out.get();
    HostAudioEngine e(std::move(out));
    Recorder rec;
    if (!start_click_rig(e, rec)) return 1;
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    std::vector<double> ms;
    int missed = 0;
    std::uint32_t id = 100;
    for (int warm = 0; warm < 3; ++warm) {  // the recording stream settles first
      rec.arm();
      click(e, id);
      rec.wait(std::chrono::milliseconds(500));
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    for (int t = 0; t < trials; ++t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(60 + rng() % 60));
      rec.arm();
      const auto t0 = Clock::now();
      click(e, id);
      if (auto onset = rec.wait(std::chrono::milliseconds(500)))
        ms.push_back(std::chrono::duration<double, std::milli>(*onset - t0).count());
      else
        ++missed;
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    const double reported = pulse->latency() * 1000;
    rec.stop();
    if (ms.empty()) ms.push_back(0);
    if (std::getenv("SONITAP_BENCH_VERBOSE")) {
      for (double v : ms) std::printf("%.1f ", v);
      std::printf("\n");
    }
    std::printf("%-14zu %8.2f %8.2f %8.2f %8d %6zu %9.2fms\n", target, percentile(ms, 0.5), percentile(ms, 0.9),
                *std::max_element(ms.begin(), ms.end()), missed, pulse->underruns(), reported);
  }
  return 0;
}

// The sound server suspends a sink this long after its last stream went idle (corked), as
// a desktop's PulseAudio (module-suspend-on-idle) and PipeWire (its session manager) do.
constexpr double kSuspendAfterSeconds = 5;

// The output as the program makes it; SONITAP_BENCH_CORK_AFTER_S changes when a resting
// stream is corked, to compare.
PulseOutput::Options program_output() {
  PulseOutput::Options options;
  if (const char* cork = std::getenv("SONITAP_BENCH_CORK_AFTER_S")) options.cork_after_seconds = std::atof(cork);
  return options;
}

// Click-to-sink latency after a gap of silence: while the stream plays on, once it rests
// (stopped writing), once it is corked, and once the server has suspended the idle sink
// (10 s); the default buffer policy.
int rest_bench(int trials) {
  auto out = std::make_unique<PulseOutput>(program_output());
  PulseOutput* pulse = out.get();
  HostAudioEngine e(std::move(out));
  Recorder rec;
  if (!start_click_rig(e, rec)) return 1;
  std::uint32_t id = 100;
  std::printf("%-26s %8s %8s %8s %8s %6s\n", "after silence of", "median", "p90", "max", "missed", "rests");
  for (const int gap_ms : {30, 600, 3000, 10000}) {
    std::vector<double> ms;
    int missed = 0;
    const std::size_t rests_before = pulse->rests();
    for (int t = 0; t < trials + 1; ++t) {
      std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
      rec.arm();
      const auto t0 = Clock::now();
      click(e, id);
      const auto onset = rec.wait(std::chrono::milliseconds(500));
      if (t == 0) continue;  // the recording settles first
      if (onset) ms.push_back(std::chrono::duration<double, std::milli>(*onset - t0).count());
      else ++missed;
    }
    if (ms.empty()) ms.push_back(0);
    const PulseOutput::Options o = program_output();
    const double gap_s = gap_ms / 1000.0;
    const char* state = gap_s < o.rest_after_seconds                      ? "(playing)"
                        : gap_s < o.rest_after_seconds + o.cork_after_seconds ? "(resting)"
                        : gap_s < o.rest_after_seconds + o.cork_after_seconds + kSuspendAfterSeconds
                            ? "(corked)"
                            : "(sink suspended)";
    char label[64];
    std::snprintf(label, sizeof label, "%d ms %s", gap_ms, state);
    std::printf("%-26s %8.2f %8.2f %8.2f %8d %6zu\n", label, percentile(ms, 0.5), percentile(ms, 0.9),
                *std::max_element(ms.begin(), ms.end()), missed, pulse->rests() - rests_before);
  }
  rec.stop();
  return 0;
}

// Times every render callback of the wrapped output: how much of each period the mixing
// takes, to tell a late mix from a late sound server when underruns are counted.
class TimedOutput final : public AudioOutput {
 public:
  explicit TimedOutput(std::unique_ptr<PulseOutput> inner) : inner_(std::move(inner)) {
    inner_->use_wake_signal(wake_);
    use_wake_signal(wake_);
  }
  bool start(double rate, RenderFn render, FailureFn on_failure) override {
    return inner_->start(
        rate,
        [this, render = std::move(render)](float* out, std::size_t frames) {
          const auto t0 = Clock::now();
          const bool scheduled = render(out, frames);
          const double us = std::chrono::duration<double, std::micro>(Clock::now() - t0).count();
          const double per_128 = us * 128 / double(frames);
          if (per_128 > max_us_.load(std::memory_order_relaxed)) max_us_.store(per_128, std::memory_order_relaxed);
          total_us_.store(total_us_.load(std::memory_order_relaxed) + us, std::memory_order_relaxed);
          frames_.fetch_add(frames, std::memory_order_relaxed);
          return scheduled;
        },
        std::move(on_failure));
  }
  void stop() override { inner_->stop(); }
  double latency() const override { return inner_->latency(); }
  std::string name() const override { return inner_->name(); }
  PulseOutput& pulse() { return *inner_; }
  // Mean and largest mixing time per 128 frames since the last call, in microseconds.
  std::pair<double, double> take() {
    const double total = total_us_.exchange(0), max = max_us_.exchange(0);
    const auto frames = frames_.exchange(0);
    return {frames ? total * 128 / double(frames) : 0, max};
  }

 private:
  WakeSignal wake_;
  std::unique_ptr<PulseOutput> inner_;
  std::atomic<double> total_us_{0}, max_us_{0};
  std::atomic<std::size_t> frames_{0};
};

// CPU of this process (and of the sound server, when its pid is known) while idle with the
// page's graph and keep-alive in place, once the output has rested, corked and the server
// has suspended the idle sink; then while typing at 20 presses per second with the reverb
// on. Wake-ups are the process's voluntary context switches.
int cpu_bench(std::mt19937& rng, double idle_seconds) {
  auto out = std::make_unique<TimedOutput>(std::make_unique<PulseOutput>(program_output()));
  TimedOutput* timed = out.get();
  PulseOutput* pulse = &timed->pulse();
  HostAudioEngine e(std::move(out));
  if (!e.resume()) {
    std::fprintf(stderr, "no sound server reachable\n");
    return 1;
  }
  bench::build_page_graph(e, 0.5f);
  e.create(20, NodeKind::Silent);  // the page's keep-alive node
  e.connect(20, HostAudioEngine::kDestination);
  e.commit();
  const char* server = std::getenv("SONITAP_BENCH_SERVER_PID");
  Usage idle_use;
  std::size_t idle_xruns = 0;
  {
    // The set-up's reverb tail has passed, the output corked and the idle sink suspended.
    const PulseOutput::Options o = program_output();
    std::this_thread::sleep_for(
        std::chrono::duration<double>(1 + o.rest_after_seconds + o.cork_after_seconds + kSuspendAfterSeconds));
    Meter m(server);
    timed->take();
    idle_xruns = pulse->underruns();
    std::this_thread::sleep_for(std::chrono::duration<double>(idle_seconds));
    idle_use = m.read();
  }
  const auto [idle_mix, idle_mix_max] = timed->take();
  idle_xruns = pulse->underruns() - idle_xruns;
  const std::size_t xruns_before = pulse->underruns(), audible_before = pulse->audible_underruns();
  Usage typing_use;
  {
    Meter m(server);
    std::uint32_t id = 100;
    for (int i = 0; i < 200; ++i) {  // 10 s at 20 presses per second
      bench::press(e, id, rng);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    typing_use = m.read();
  }
  const auto [typing_mix, typing_mix_max] = timed->take();
  std::printf("idle: cpu %.2f%% of a core, %.0f wake-ups/s, sound server %.2f%%, underruns %zu, "
              "mixing %.1f us (max %.0f) per 128 frames, output %s\n",
              idle_use.cpu, idle_use.wakeups, idle_use.server_cpu, idle_xruns, idle_mix, idle_mix_max,
              pulse->rests() > 0 ? "resting" : "playing");
  std::printf("typing 20/s with reverb: cpu %.2f%%, %.0f wake-ups/s, sound server %.2f%%, underruns %zu (audible %zu, "
              "after our own render step %zu), "
              "mixing %.1f us (max %.0f) per 128 frames (the period is 2902 us)\n",
              typing_use.cpu, typing_use.wakeups, typing_use.server_cpu, pulse->underruns() - xruns_before,
              pulse->audible_underruns() - audible_before, pulse->render_underruns(), typing_mix, typing_mix_max);
  std::printf("buffering now %zu frames, real-time thread %s, live nodes %zu, load average %s\n",
              pulse->target_frames(), pulse->realtime() ? "yes" : "no", e.graph().live_nodes(), load_average().c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // audio_latency_bench [trials] [--cpu-only]
  int trials = 30;
  bool cpu_only = false;
  // SONITAP_BENCH_FULL_MIX=1: render every step in full, to compare with skipping silence.
  if (std::getenv("SONITAP_BENCH_FULL_MIX")) silence_skipping().store(false);
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--cpu-only") == 0) cpu_only = true;
    else trials = std::atoi(argv[i]);
  }
  std::mt19937 rng(5);
  if (!cpu_only && latency_bench(rng, trials) != 0) return 1;
  if (!cpu_only && rest_bench(std::max(5, trials / 3)) != 0) return 1;
  return cpu_bench(rng, 10);
}
