// Output latency and CPU of the native audio path against the running sound server.
// Latency: a click is submitted as a page command would be, and its onset is found in a
// recording of the sink's monitor (the recorder's own buffering makes this an upper bound).
// CPU: process time while idle (output running, nothing playing) and while "typing" at
// 20 presses per second with the reverb on.
#include <pulse/error.h>
#include <pulse/simple.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <optional>
#include <thread>
#include <vector>

#include "audio/pulse_output.hpp"
#include "bench_graph.hpp"

using namespace sonitap::audio;
using Clock = std::chrono::steady_clock;

namespace {

double cpu_seconds() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_utime.tv_sec + ru.ru_utime.tv_usec / 1e6 + ru.ru_stime.tv_sec + ru.ru_stime.tv_usec / 1e6;
}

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

void click(AudioEngine& e, std::uint32_t& id) {
  const std::uint32_t src = id++;
  e.create(src, NodeKind::BufferSource);
  e.set_buffer(src, 3);
  e.connect(src, AudioEngine::kDestination);
  e.start(src, 0, 0, INFINITY);
  e.release(src);
  e.commit();
}

double percentile(std::vector<double> v, double p) {
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * (v.size() - 1) + 0.5))];
}

}  // namespace

int main(int argc, char** argv) {
  const int trials = argc > 1 ? std::atoi(argv[1]) : 30;
  const std::size_t targets[] = {128, 256, 512, 1024};
  std::mt19937 rng(5);
  std::printf("%-14s %8s %8s %8s %8s %6s %10s\n", "target_frames", "median", "p90", "max", "missed", "xruns",
              "pa_latency");
  for (std::size_t target : targets) {
    PulseOutput::Options options;
    options.target_frames = target;
    options.max_target_frames = target;  // fixed, to compare the settings themselves
    auto out = std::make_unique<PulseOutput>(options);
    PulseOutput* pulse = out.get();
    AudioEngine e(std::move(out));
    if (!e.resume()) {
      std::fprintf(stderr, "no sound server reachable\n");
      return 1;
    }
    auto click_buffer = std::make_shared<AudioBuffer>(AudioBuffer::silent(2, 441, 44100));
    for (auto& ch : click_buffer->channels) std::fill(ch.begin(), ch.end(), 0.8f);
    e.add_buffer(3, click_buffer);
    Recorder rec;
    if (!rec.open()) return 1;
    rec.start();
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

  // CPU with the default output settings.
  {
    auto out = std::make_unique<PulseOutput>();
    PulseOutput* pulse = out.get();
    AudioEngine e(std::move(out));
    e.resume();
    bench::build_page_graph(e, 0.5f);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    double c0 = cpu_seconds();
    auto w0 = Clock::now();
    std::this_thread::sleep_for(std::chrono::seconds(5));
    const double idle = (cpu_seconds() - c0) / std::chrono::duration<double>(Clock::now() - w0).count() * 100;
    const std::size_t xruns_before = pulse->underruns();
    c0 = cpu_seconds();
    w0 = Clock::now();
    std::uint32_t id = 100;
    for (int i = 0; i < 100; ++i) {  // 5 s at 20 presses per second
      bench::press(e, id, rng);
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    const double typing = (cpu_seconds() - c0) / std::chrono::duration<double>(Clock::now() - w0).count() * 100;
    std::printf("default output (adaptive from 256 frames): cpu idle %.2f%% of a core, typing 20/s with reverb %.2f%%, "
                "underruns while typing %zu, buffering now %zu frames, real-time thread %s, live nodes %zu\n",
                idle, typing, pulse->underruns() - xruns_before, pulse->target_frames(), pulse->realtime() ? "yes" : "no",
                e.graph().live_nodes());
  }
  return 0;
}
