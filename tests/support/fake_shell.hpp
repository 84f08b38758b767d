#pragma once

// An in-memory stand-in for the web-view shell (shell::App and shell::Window), for unit
// tests of host and capture code. Header-only: include it and link nothing extra.
//
//   sonitap::testing::FakeApp app;                 // has "main" and "mini-keyboard-overlay"
//   app.overlay().visible = true;                   // arrange window state directly
//   app.main().fail = true;                         // operations change nothing, queries answer
//   nothing run_code_under_test(app); EXPECT_EQ(app.log(), (std::vector<std::string>{"main.show",
//   "main.unminimize"})); EXPECT_EQ(app.events()[0].name, "window-state-change");
//   app.wait_for_events(3, std::chrono::seconds(10));   // emissions from another thread
//
// Window operations append "<label>.<operation>" to one log shared by all windows, in call
// order; a failing window logs the attempt too. emit() may be called from any thread.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <utility>

#include "shell/app.hpp"

namespace sonitap::testing {

class FakeWindow final : public shell::Window {
 public:
  FakeWindow(std::string label, std::vector<std::string>& log)
      : label_(std::move(label)), log_(log) {}

  // Arranged and observed state.
  bool visible = false;
  bool minimized = false;
  bool maximized = false;
  bool focused = false;
  bool ignore_cursor = false;
  bool focusable = true;
  bool skip_taskbar = false;
  bool shadow = true;
  std::string title;
  bool fail = false;  // operations change nothing; queries answer nothing
  std::function<void()> close_handler;
  std::optional<std::pair<int, int>> position;        // last move_to, not logged
  shell::Rect monitor{0, 0, 1920, 1080};  // answered by monitor_at for every point

  std::string_view label() const override { return label_; }

  void show() override {
    op("show", [&] { visible = true; });
  }
  void hide() override {
    op("hide", [&] { visible = false; });
  }
  void minimize() override {
    op("minimize", [&] { minimized = true; });
  }
  void unminimize() override {
    op("unminimize", [&] { minimized = false; });
  }
  void maximize() override {
    op("maximize", [&] { maximized = true; });
  }
  void unmaximize() override {
    op("unmaximize", [&] { maximized = false; });
  }
  void set_focus() override {
    op("set_focus", [&] { focused = true; });
  }
  std::optional<bool> is_visible() const override {
    return fail ? std::nullopt : std::optional<bool>(visible);
  }
  std::optional<bool> is_maximized() const override {
    return fail ? std::nullopt : std::optional<bool>(maximized);
  }
  void set_ignore_cursor_events(bool ignore) override {
    op(ignore ? "set_ignore_cursor_events(true)" : "set_ignore_cursor_events(false)",
              [&] { ignore_cursor = ignore; });
  }
  void set_focusable(bool value) override {
    op(value ? "set_focusable(true)" : "set_focusable(false)", [&] { focusable = value; });
  }
  void set_skip_taskbar(bool skip) override {
    op(skip ? "set_skip_taskbar(true)" : "set_skip_taskbar(false)",
              [&] { skip_taskbar = skip; });
  }
  void set_shadow(bool value) override {
    op(value ? "set_shadow(true)" : "set_shadow(false)", [&] { shadow = value; });
  }
  void set_title(std::string_view text) override {
    op("set_title(" + std::string(text) + ")", [&] { title = text; });
  }
  void move_to(int x, int y) override {
    if (!fail) position = std::pair{x, y};
  }
  std::optional<shell::Rect> monitor_at(int, int) const override {
    return fail ? std::nullopt : std::optional<shell::Rect>(monitor);
  }
  void set_close_handler(std::function<void()> handler) override {
    log_.push_back(label_ + ".set_close_handler");
    close_handler = std::move(handler);
  }

  // What the shell does on a close request from the system: the handler decides (the
  // window survives); without one the window would close.
  void request_close() {
    if (close_handler) close_handler();
  }

 private:
  template <class F>
  void op(const std::string& name, F&& effect) {
    log_.push_back(label_ + "." + name);
    if (!fail) effect();
  }

  std::string label_;
  std::vector<std::string>& log_;
};

struct EmittedEvent {
  std::string name;
  std::string payload;
  bool operator==(const EmittedEvent&) const = default;
};

class FakeApp final : public shell::App {
 public:
  // Both configured windows exist unless told otherwise.
  explicit FakeApp(bool with_main = true, bool with_overlay = true) {
    if (with_main) add_window(std::string(shell::kMainWindow));
    if (with_overlay) add_window(std::string(shell::kOverlayWindow));
  }

  FakeWindow& add_window(std::string label) {
    auto& slot = windows_[label];
    slot = std::make_unique<FakeWindow>(label, log_);
    return *slot;
  }
  void remove_window(std::string_view label) { windows_.erase(std::string(label)); }

  FakeWindow& main() { return *windows_.at(std::string(shell::kMainWindow)); }
  FakeWindow& overlay() { return *windows_.at(std::string(shell::kOverlayWindow)); }

  shell::Window* window(std::string_view label) override {
    auto it = windows_.find(std::string(label));
    return it == windows_.end() ? nullptr : it->second.get();
  }

  bool refuse_emit = false;  // emit() reports failure (the event is still recorded)

  // Called with each event as it is emitted, on the emitting thread, before it is recorded:
  // a test may hold a worker there.
  std::function<void(const EmittedEvent&)> on_emit;

  bool emit(std::string_view event, std::string payload) override {
    EmittedEvent emitted{std::string(event), std::move(payload)};
    if (on_emit) on_emit(emitted);
    {
      std::lock_guard lock(mutex_);
      events_.push_back(std::move(emitted));
    }
    changed_.notify_all();
    return !refuse_emit;
  }

  void exit(int code) override {
    log_.push_back("app.exit(" + std::to_string(code) + ")");
    exit_code = code;
  }

  std::optional<int> exit_code;

  // Tasks run at once (the tests play the main thread), or wait for run_posted() while
  // `hold_posted` is set; then any thread may post, as on the real main loop.
  bool post(std::function<void()> task) override {
    std::unique_lock lock(posted_mutex_);
    ++posted;
    if (hold_posted) {
      held_.push_back(std::move(task));
    } else {
      lock.unlock();
      task();
    }
    return true;
  }
  bool hold_posted = false;
  int posted = 0;
  // Runs the tasks held so far; the number run.
  std::size_t run_posted() {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard lock(posted_mutex_);
      tasks = std::move(held_);
      held_.clear();
    }
    for (auto& task : tasks) task();
    return tasks.size();
  }

  void set_status_icon(const shell::StatusIconState& state) override { status_icon = state; }
  std::optional<shell::StatusIconState> status_icon;

  // Window operations and exit requests, in call order.
  const std::vector<std::string>& log() const { return log_; }
  void clear_log() { log_.clear(); }

  std::vector<EmittedEvent> events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void clear_events() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }

  // Waits until at least `count` events were emitted; false on timeout.
  bool wait_for_events(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] { return events_.size() >= count; });
  }

 private:
  std::vector<std::string> log_;
  std::mutex posted_mutex_;
  std::vector<std::function<void()>> held_;
  std::map<std::string, std::unique_ptr<FakeWindow>, std::less<>> windows_;
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<EmittedEvent> events_;
};

}  // namespace sonitap::testing
