#pragma once

// A multi-producer, single-consumer queue of emitted events and main-thread tasks for handing
// work from any thread to the main loop without a lock: producers only swap a pointer, and the
// one consumer (the main loop) walks the list. Intrusive, so an event costs one node, which
// owns the payload string moved into it.

#include <atomic>
#include <functional>
#include <string>
#include <string_view>

namespace sonitap::shell {

struct QueuedEvent {
  std::atomic<QueuedEvent*> next{nullptr};
  std::string_view name;  // static storage, as emit() requires
  std::string payload;
  std::function<void()> task;  // set instead of an event: run on the main thread
};

class EventQueue {
 public:
  EventQueue() = default;
  EventQueue(const EventQueue&) = delete;
  EventQueue& operator=(const EventQueue&) = delete;
  ~EventQueue() {
    while (QueuedEvent* event = pop()) delete event;
  }

  // Any thread. Wait-free apart from the one exchange.
  void push(QueuedEvent* event) {
    event->next.store(nullptr, std::memory_order_relaxed);
    QueuedEvent* previous = head_.exchange(event, std::memory_order_acq_rel);
    previous->next.store(event, std::memory_order_release);
  }

  // Consumer thread only. Returns null when the queue is empty, or when a producer is
  // halfway through push(); that producer wakes the consumer again once it is done.
  QueuedEvent* pop() {
    QueuedEvent* tail = tail_;
    QueuedEvent* next = tail->next.load(std::memory_order_acquire);
    if (tail == &stub_) {
      if (!next) return nullptr;
      tail_ = next;
      tail = next;
      next = next->next.load(std::memory_order_acquire);
    }
    if (next) {
      tail_ = next;
      return tail;
    }
    if (tail != head_.load(std::memory_order_acquire)) return nullptr;
    push(&stub_);
    next = tail->next.load(std::memory_order_acquire);
    if (next) {
      tail_ = next;
      return tail;
    }
    return nullptr;
  }

 private:
  QueuedEvent stub_;
  std::atomic<QueuedEvent*> head_{&stub_};
  QueuedEvent* tail_ = &stub_;
};

}  // namespace sonitap::shell
