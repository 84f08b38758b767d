#include "shell/gtk/main_thread_queue.hpp"

#include "shell/gtk/callback_guard.hpp"

#include <glib-unix.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdint>
#include <memory>

namespace sonitap::shell {

std::optional<std::string> MainThreadQueue::start(Deliver deliver) {
  deliver_ = std::move(deliver);
  wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake_fd_ < 0) return std::string("cannot create the event wake-up descriptor");
  // Above the toolkit's redraw and input priorities: input events are on the key-to-sound path.
  g_unix_fd_add_full(
      G_PRIORITY_HIGH, wake_fd_, G_IO_IN,
      [](gint fd, GIOCondition condition, gpointer self) -> gboolean {
        return on_wake(fd, condition, self);
      },
      this, nullptr);
  return std::nullopt;
}

bool MainThreadQueue::emit(std::string_view event, std::string payload) {
  auto* node = new QueuedEvent;
  node->name = event;
  node->payload = std::move(payload);
  return push(node);
}

bool MainThreadQueue::post(std::function<void()> task) {
  if (on_main_thread()) {
    task();
    return true;
  }
  auto* node = new QueuedEvent;
  node->task = std::move(task);
  return push(node);
}

bool MainThreadQueue::push(QueuedEvent* node) {
  if (wake_fd_ < 0) {
    delete node;
    return false;
  }
  queue_.push(node);
  // Only the first item after a drain writes to the wake-up descriptor; the main loop
  // clears the flag before it drains, so nothing is ever left behind.
  if (!wake_pending_.exchange(true, std::memory_order_seq_cst)) {
    const std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
  }
  return true;
}

void MainThreadQueue::drain() {
  wake_pending_.store(false, std::memory_order_seq_cst);
  std::atomic_thread_fence(std::memory_order_seq_cst);
  while (QueuedEvent* node = queue_.pop()) {
    std::unique_ptr<QueuedEvent> owned(node);
    guarded("main thread task", [&] {
      if (owned->task) {
        owned->task();
      } else {
        deliver_(owned->name, owned->payload);
      }
    });
  }
}

int MainThreadQueue::on_wake(int fd, unsigned, void* self) {
  std::uint64_t count;
  while (read(fd, &count, sizeof count) > 0) {
  }
  static_cast<MainThreadQueue*>(self)->drain();
  return G_SOURCE_CONTINUE;
}

}  // namespace sonitap::shell
