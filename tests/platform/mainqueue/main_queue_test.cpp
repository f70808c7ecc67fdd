/*
 * Exercises a queue that lets other threads hand work to the one thread that drains it. Tasks go
 * in through post() and run inside drain(), which returns how many it took, while pending() tells
 * how many still wait. The tests cover overlapping posters, work posted from within a task, a task
 * that throws, and the shared process-wide instance.
 */
#include "platform/mainqueue/main_queue.h"

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace hf {
namespace {

TEST(MainQueue, ManyPostersOneDrainerRunsEachTaskOnceOnTheDrainingThread) {
  constexpr int kThreads = 8;
  constexpr int kPerThread = 500;
  MainQueue queue;
  std::vector<int> runs(kThreads * kPerThread, 0);  // only touched by the draining thread
  std::atomic<int> foreign_runs{0};
  const auto drainer = std::this_thread::get_id();
  std::atomic<int> finished_posters{0};

  std::vector<std::thread> posters;
  for (int t = 0; t < kThreads; ++t) {
    posters.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        // The slot is computed at posting time and stored in the task, so poster 3's task 7 marks
        // slot 1507 whenever it runs.
        queue.post([&, slot = t * kPerThread + i] {
          if (std::this_thread::get_id() != drainer) ++foreign_runs;
          ++runs[slot];
        });
      }
      ++finished_posters;
    });
  }
  // Drain while the posters are still going, so posting and draining really overlap.
  while (finished_posters.load() < kThreads) queue.drain();
  // A poster's last tasks can arrive after the final drain in the loop above. Joining first means
  // nothing more can be posted, so one further drain empties the queue.
  for (auto& p : posters) p.join();
  queue.drain();

  EXPECT_EQ(foreign_runs.load(), 0);
  for (int slot = 0; slot < kThreads * kPerThread; ++slot) ASSERT_EQ(runs[slot], 1) << "task " << slot;
  EXPECT_EQ(queue.pending(), 0u);
}

TEST(MainQueue, TasksPostedDuringADrainWaitForTheNextOne) {
  MainQueue queue;
  std::vector<int> order;
  queue.post([&] {
    order.push_back(1);
    queue.post([&] { order.push_back(3); });  // a task re-posting work must not starve the frame
  });
  queue.post([&] { order.push_back(2); });

  EXPECT_EQ(queue.drain(), 2u);
  EXPECT_EQ(order, (std::vector<int>{1, 2}));
  EXPECT_EQ(queue.pending(), 1u);
  EXPECT_EQ(queue.drain(), 1u);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(queue.drain(), 0u);
}

TEST(MainQueue, AThrowingTaskDoesNotLoseTheOthers) {
  MainQueue queue;
  int ran = 0;
  queue.post([&] { ++ran; });
  queue.post([] { throw std::runtime_error("garbage"); });
  queue.post([&] { ++ran; });
  // The throwing task counts as drained too.
  EXPECT_EQ(queue.drain(), 3u);
  EXPECT_EQ(ran, 2);
}

TEST(MainQueue, ProcessQueueIsOneInstance) {
  EXPECT_EQ(&main_queue(), &main_queue());
  main_queue().drain();
  bool ran = false;
  main_queue().post([&] { ran = true; });
  EXPECT_FALSE(ran);
  main_queue().drain();
  EXPECT_TRUE(ran);
}

}  // namespace
}  // namespace hf
