#pragma once

#include <atomic>

namespace sonitap::audio {

// Something handed between the control side and the render thread. The render thread never
// frees one: it hands it back and the control side deletes it.
struct Handoff {
  virtual ~Handoff() = default;
  Handoff* handoff_next = nullptr;
};

// Intrusive multi-producer stack: push from any thread, take everything at once. Lock-free
// and allocation-free; take_all() order is newest first (reverse for FIFO).
class HandoffStack {
 public:
  void push(Handoff* item) {
    Handoff* head = head_.load(std::memory_order_relaxed);
    do {
      item->handoff_next = head;
    } while (!head_.compare_exchange_weak(head, item, std::memory_order_release, std::memory_order_relaxed));
  }
  Handoff* take_all() { return head_.exchange(nullptr, std::memory_order_acquire); }
  bool empty() const { return head_.load(std::memory_order_relaxed) == nullptr; }

  static Handoff* reverse(Handoff* list) {
    Handoff* out = nullptr;
    while (list) {
      Handoff* next = list->handoff_next;
      list->handoff_next = out;
      out = list;
      list = next;
    }
    return out;
  }

 private:
  std::atomic<Handoff*> head_{nullptr};
};

}  // namespace sonitap::audio
