// The session's listener against a fake X listener and a scripted device source.

#include "capture/session_listener.hpp"

#include <gtest/gtest.h>
#include <linux/input-event-codes.h>

#include <chrono>
#include <functional>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "capture/fake_listener.hpp"
#include "fake_device_source.hpp"
#include "input_event_printer.hpp"

namespace sonitap::capture {
namespace {

using Kind = InputEvent::Kind;
using libinput::FakeDeviceSource;

const InputEvent kXKey{.kind = Kind::KeyPress, .virtual_key = 'X'};
const InputEvent kXMove{.kind = Kind::MouseMove, .x = 10, .y = 20};
const InputEvent kDeviceKey{.kind = Kind::KeyPress, .virtual_key = 'D'};

// Events from two threads, in arrival order.
struct Collector {
  std::mutex mutex;
  std::vector<InputEvent> events;
  void operator()(const InputEvent& e) {
    std::lock_guard lock(mutex);
    events.push_back(e);
  }
};

// An X listener that runs a script of its own on its thread.
class ScriptedXListener final : public Listener {
 public:
  explicit ScriptedXListener(std::function<void(const Callback&)> script)
      : script_(std::move(script)) {}
  std::string listen(Callback callback) override {
    script_(callback);
    return "X listener ended";
  }

 private:
  std::function<void(const Callback&)> script_;
};

struct RunResult {
  std::vector<InputEvent> events;
  std::string error;
  int device_opens = 0;
};

RunResult run_session(SessionType session, std::shared_ptr<AppState> state, DeviceAccess access,
                      std::vector<FakeDeviceSource::Batch> batches,
                      std::function<std::unique_ptr<Listener>()> make_x) {
  RunResult result;
  Collector collector;
  SessionListener::Parts parts;
  parts.session = session;
  parts.make_x_listener = std::move(make_x);
  parts.make_device_source = [&] {
    ++result.device_opens;
    return std::make_unique<FakeDeviceSource>(access, batches);
  };
  SessionListener listener(state, std::move(parts));
  result.error = listener.listen([&](const InputEvent& e) { collector(e); });
  result.events = collector.events;
  return result;
}

std::function<std::unique_ptr<Listener>()> fake_x(std::vector<InputEvent> events) {
  return [events] { return std::make_unique<FakeListener>(events, "X listener ended"); };
}

TEST(SessionListener, X11SessionUsesXAloneAndNeverTouchesTheDevices) {
  auto state = std::make_shared<AppState>();
  const RunResult r =
      run_session(SessionType::X11, state, DeviceAccess::Readable, {}, fake_x({kXKey, kXMove}));
  EXPECT_EQ(r.device_opens, 0);
  EXPECT_EQ(r.events, (std::vector<InputEvent>{kXKey, kXMove}));
  EXPECT_FALSE(state->waylandSession);
  EXPECT_FALSE(state->inputDevicesListener);
  EXPECT_FALSE(state->inputDevicesDenied);
}

TEST(SessionListener, WaylandWithoutDeviceAccessKeepsXAndSaysWhy) {
  for (const DeviceAccess access : {DeviceAccess::Denied, DeviceAccess::NoDevices}) {
    auto state = std::make_shared<AppState>();
    const RunResult r =
        run_session(SessionType::Wayland, state, access, {}, fake_x({kXKey, kXMove}));
    EXPECT_EQ(r.device_opens, 1);
    EXPECT_EQ(r.events, (std::vector<InputEvent>{kXKey, kXMove}));
    EXPECT_TRUE(state->waylandSession);
    EXPECT_FALSE(state->inputDevicesListener);
    EXPECT_EQ(state->inputDevicesDenied, access == DeviceAccess::Denied);
  }
}

TEST(SessionListener, WaylandDevicesHearKeysWhileXGivesOnlyThePointer) {
  auto state = std::make_shared<AppState>();
  std::promise<void> x_spoke;
  auto x_done = x_spoke.get_future().share();
  // The devices' first read waits until X has delivered, so X's events meet the filter.
  bool saw_devices_listener = false;
  SessionListener::Parts parts;
  Collector collector;
  parts.session = SessionType::Wayland;
  parts.make_x_listener = [&] {
    return std::make_unique<ScriptedXListener>([&](const Listener::Callback& callback) {
      callback(kXKey);
      callback(kXMove);
      x_spoke.set_value();
    });
  };
  class GatedSource final : public libinput::DeviceSource {
   public:
    GatedSource(std::shared_future<void> gate, AppState& state, bool& seen)
        : gate_(std::move(gate)), state_(state), seen_(seen) {}
    DeviceAccess open() override { return DeviceAccess::Readable; }
    bool read(libinput::DeviceEventSink& sink) override {
      if (done_) return false;
      gate_.wait();
      seen_ = state_.inputDevicesListener;
      sink.on_device_event(libinput::added(1, true));
      sink.on_device_event(libinput::key(1, KEY_D, true));
      done_ = true;
      return true;
    }

   private:
    std::shared_future<void> gate_;
    AppState& state_;
    bool& seen_;
    bool done_ = false;
  };
  parts.make_device_source = [&] {
    return std::make_unique<GatedSource>(x_done, *state, saw_devices_listener);
  };
  SessionListener listener(state, std::move(parts));
  const std::string error = listener.listen([&](const InputEvent& e) { collector(e); });

  EXPECT_EQ(collector.events, (std::vector<InputEvent>{kXMove, kDeviceKey}));
  EXPECT_TRUE(saw_devices_listener);
  // The devices ran out: the X listener is all that is left, and the state says so.
  EXPECT_FALSE(state->inputDevicesListener);
  EXPECT_TRUE(state->waylandSession);
  EXPECT_EQ(error, "the input devices can no longer be read");
}

TEST(SessionListener, WhenTheDevicesFailXTakesEverythingOver) {
  auto state = std::make_shared<AppState>();
  Collector collector;
  SessionListener::Parts parts;
  parts.session = SessionType::Wayland;
  parts.make_x_listener = [&] {
    return std::make_unique<ScriptedXListener>([state](const Listener::Callback& callback) {
      // Waits until the devices have been given up (bounded, so a fault cannot hang).
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while ((state->inputDevicesListener || !state->waylandSession) &&
             std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      callback(kXKey);
    });
  };
  parts.make_device_source = [] {
    return std::make_unique<FakeDeviceSource>(
        DeviceAccess::Readable, std::vector<FakeDeviceSource::Batch>{
                                    {libinput::added(1, true), libinput::key(1, KEY_D, true)}});
  };
  SessionListener listener(state, std::move(parts));
  const std::string error = listener.listen([&](const InputEvent& e) { collector(e); });
  EXPECT_EQ(collector.events, (std::vector<InputEvent>{kDeviceKey, kXKey}));
  EXPECT_FALSE(state->inputDevicesListener);
}

}  // namespace
}  // namespace sonitap::capture
