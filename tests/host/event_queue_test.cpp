// The lock-free queue that carries events from the listener thread to the main loop.

#include "shell/event_queue.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace sonitap::shell {
namespace {

TEST(EventQueue, EveryEventFromManyThreadsArrivesOnceInEachThreadsOrder) {
  constexpr int kThreads = 4;
  constexpr int kPerThread = 20000;
  static constexpr std::string_view kNames[kThreads] = {"t0", "t1", "t2", "t3"};
  EventQueue queue;
  std::atomic<bool> go{false};
  std::vector<std::thread> producers;
  for (int t = 0; t < kThreads; ++t) {
    producers.emplace_back([&, t] {
      while (!go.load()) std::this_thread::yield();
      for (int i = 0; i < kPerThread; ++i) {
        auto* event = new QueuedEvent;
        event->name = kNames[t];
        event->payload = std::to_string(i);
        queue.push(event);
      }
    });
  }
  go = true;

  std::vector<int> next(kThreads, 0);
  int received = 0;
  // An empty answer only means "nothing yet" while producers are running.
  while (received < kThreads * kPerThread) {
    QueuedEvent* event = queue.pop();
    if (!event) {
      std::this_thread::yield();
      continue;
    }
    const int t = event->name[1] - '0';
    ASSERT_EQ(event->payload, std::to_string(next[t])) << "thread " << t;
    ++next[t];
    ++received;
    delete event;
  }
  for (auto& producer : producers) producer.join();
  EXPECT_EQ(queue.pop(), nullptr);
}

TEST(EventQueue, DrainsAndRefillsAcrossTheEmptyState) {
  EventQueue queue;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < round + 1; ++i) {
      auto* event = new QueuedEvent;
      event->payload = std::to_string(i);
      queue.push(event);
    }
    for (int i = 0; i < round + 1; ++i) {
      QueuedEvent* event = queue.pop();
      ASSERT_NE(event, nullptr);
      EXPECT_EQ(event->payload, std::to_string(i));
      delete event;
    }
    EXPECT_EQ(queue.pop(), nullptr);
  }
  // Whatever is left at destruction is freed by the queue.
  queue.push(new QueuedEvent);
}

}  // namespace
}  // namespace sonitap::shell
