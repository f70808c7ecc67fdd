#pragma once
// The event queue between other threads and the game loop. HTTP results and Java SDK reports
// arrive on threads the game does not own; they are posted here and the game loop drains the
// queue once per frame before components run, so every game callback runs on the loop thread.

#include <cstddef>
#include <functional>
#include <mutex>
#include <vector>

namespace hf {

class MainQueue {
 public:
  using Task = std::function<void()>;

  MainQueue();
  MainQueue(const MainQueue&) = delete;
  MainQueue& operator=(const MainQueue&) = delete;

  /// Queues `task` for the next drain. Safe from any thread, including from inside a task
  /// being drained. An empty task is ignored.
  void post(Task task);

  /// Runs, on the calling thread and in posting order, every task posted before this call
  /// started. Tasks posted while it runs wait for the next drain, so a task that re-posts
  /// itself cannot starve the frame. A task that throws is logged and the rest still run.
  /// Returns the number of tasks run. Not re-entrant: calling it from a task is a bug.
  std::size_t drain();

  /// Tasks waiting for the next drain. Any thread; the answer may be stale at once.
  std::size_t pending() const;

 private:
  mutable std::mutex mutex_;
  std::vector<Task> incoming_;  ///< Guarded by mutex_.
  std::vector<Task> running_;   ///< Only touched by the draining thread; kept for its capacity.
  bool draining_ = false;       ///< Guarded by mutex_; catches a drain from inside a task.
};

/// The process's queue, drained by the game loop.
MainQueue& main_queue();

}  // namespace hf
