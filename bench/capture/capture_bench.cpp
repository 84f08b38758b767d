// The per-event capture path, from the listener's callback entry (a recorded X event on
// the wire, or a device event as the input devices' source reports it) to the message
// posted for the main loop: decoding or device bookkeeping, the capture gate and counters,
// key translation, payload serialisation and the post. Reports time and heap allocations
// per event.
//
// The post is the shell's own: a node on its lock-free event queue, as the GTK shell's
// emit() does off the main thread, minus the write to the main loop's wake-up descriptor
// (which happens once per drained batch, not per event). The queue is drained outside the
// timed region, standing in for the main loop.

#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include "app_state.hpp"
#include "capture/capture_service.hpp"
#include "capture/libinput/device_tracker.hpp"
#include "capture/x11/recorded_event.hpp"
#include "shell/event_queue.hpp"
#include "keys/linux_key_codes.hpp"

namespace {

std::atomic<std::uint64_t> g_allocations{0};

}  // namespace

// Every heap allocation of the process goes through here, so the benchmark can count them.
void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return ::operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  return std::malloc(size ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  return ::operator new(size, tag);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

namespace sonitap::capture {
namespace {

class PostingApp final : public shell::App {
 public:
  shell::Window* window(std::string_view) override { return nullptr; }

  bool emit(std::string_view event, std::string payload) override {
    auto* node = new shell::QueuedEvent;
    node->name = event;
    node->payload = std::move(payload);
    queue_.push(node);
    wake_pending_.exchange(true, std::memory_order_seq_cst);
    return true;
  }

  void exit(int) override {}
  bool post(std::function<void()>) override { return false; }
  void set_status_icon(const shell::StatusIconState&) override {}

  // The main loop's side: takes every posted message.
  std::size_t drain() {
    wake_pending_.store(false, std::memory_order_seq_cst);
    std::size_t count = 0;
    while (shell::QueuedEvent* event = queue_.pop()) {
      benchmark::DoNotOptimize(event->payload.data());
      delete event;
      ++count;
    }
    return count;
  }

 private:
  shell::EventQueue queue_;
  std::atomic<bool> wake_pending_{false};
};

// A core event as RECORD hands it over.
std::array<unsigned char, x11::kCoreEventSize> wire_event(unsigned type, unsigned detail,
                                                          std::int16_t x = 0, std::int16_t y = 0) {
  std::array<unsigned char, x11::kCoreEventSize> bytes{};
  bytes[0] = static_cast<unsigned char>(type);
  bytes[1] = static_cast<unsigned char>(detail);
  std::memcpy(&bytes[20], &x, 2);
  std::memcpy(&bytes[22], &y, 2);
  return bytes;
}

constexpr std::int64_t kDrainEvery = 1024;
constexpr unsigned kNumLockMask = 1u << 4;

// Times `deliver_one` (one event through a listener's path), counting its heap allocations;
// the main loop's side drains the posted messages outside the timing.
template <typename Deliver>
void measure_events(benchmark::State& state, PostingApp& app, AppState& shared, Deliver deliver_one) {
  std::uint64_t allocations = 0;
  std::int64_t processed = 0;
  for (auto _ : state) {
    const std::uint64_t before = g_allocations.load(std::memory_order_relaxed);
    deliver_one();
    allocations += g_allocations.load(std::memory_order_relaxed) - before;
    if (++processed % kDrainEvery == 0) {
      state.PauseTiming();
      app.drain();
      state.ResumeTiming();
    }
  }
  app.drain();
  if (shared.eventsSentToRenderer.load() != static_cast<std::uint64_t>(processed))
    state.SkipWithError("not every event was posted");
  state.SetItemsProcessed(processed);
  state.counters["allocs/event"] =
      benchmark::Counter(static_cast<double>(allocations) / static_cast<double>(processed));
}

// Runs the path for each of `events` in turn.
template <std::size_t N>
void run_path(benchmark::State& state,
              const std::array<std::array<unsigned char, x11::kCoreEventSize>, N>& events) {
  PostingApp app;
  AppState shared;
  // The listener's callback, exactly as the capture service hands it over.
  const Listener::Callback callback = [&](const InputEvent& e) {
    handle_input_event(app, shared, e);
  };

  std::size_t next = 0;
  measure_events(state, app, shared, [&] {
    const auto& bytes = events[next];
    next = (next + 1) % N;
    if (const auto event = x11::decode_recorded_event(bytes.data(), bytes.size(), kNumLockMask))
      callback(*event);
  });
}

void BM_KeyPressAndRelease(benchmark::State& state) {
  const unsigned a = 30 + keys::kEvdevOffset;  // the A key
  run_path(state, std::array{wire_event(x11::kCoreKeyPress, a), wire_event(x11::kCoreKeyRelease, a)});
}
BENCHMARK(BM_KeyPressAndRelease);

void BM_MouseMove(benchmark::State& state) {
  run_path(state, std::array{wire_event(x11::kCoreMotionNotify, 0, 812, 640),
                             wire_event(x11::kCoreMotionNotify, 0, 1919, 1079)});
}
BENCHMARK(BM_MouseMove);

// The input devices' path: device events through the device bookkeeping.
void run_device_path(benchmark::State& state, const std::vector<libinput::DeviceEvent>& events) {
  PostingApp app;
  AppState shared;
  const Listener::Callback callback = [&](const InputEvent& e) {
    handle_input_event(app, shared, e);
  };
  libinput::DeviceTracker tracker(callback);
  libinput::DeviceEvent added;
  added.kind = libinput::DeviceEvent::Kind::Added;
  added.device = 1;
  added.keyboard = true;
  tracker.on_device_event(added);
  app.drain();

  std::size_t next = 0;
  measure_events(state, app, shared, [&] {
    tracker.on_device_event(events[next]);
    next = (next + 1) % events.size();
  });
}

void BM_DeviceKeyPressAndRelease(benchmark::State& state) {
  std::vector<libinput::DeviceEvent> events(2);
  for (std::size_t i = 0; i < events.size(); ++i) {
    events[i].kind = libinput::DeviceEvent::Kind::Key;
    events[i].device = 1;
    events[i].code = 30;  // the A key
    events[i].pressed = i == 0;
  }
  run_device_path(state, events);
}
BENCHMARK(BM_DeviceKeyPressAndRelease);

void BM_DeviceWheelNotch(benchmark::State& state) {
  std::vector<libinput::DeviceEvent> events(2);
  for (std::size_t i = 0; i < events.size(); ++i) {
    events[i].kind = libinput::DeviceEvent::Kind::Wheel;
    events[i].device = 1;
    events[i].amount = i == 0 ? 120 : -120;
  }
  run_device_path(state, events);
}
BENCHMARK(BM_DeviceWheelNotch);

}  // namespace
}  // namespace sonitap::capture

BENCHMARK_MAIN();
