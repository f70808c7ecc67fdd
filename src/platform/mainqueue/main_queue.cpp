#include "platform/mainqueue/main_queue.h"

#include <cassert>
#include <exception>

#include <spdlog/spdlog.h>

namespace hf {

namespace {

// Room for a busy frame's worth of results without growing the vectors while the game runs.
constexpr std::size_t kInitialCapacity = 64;

}  // namespace

MainQueue::MainQueue() {
  incoming_.reserve(kInitialCapacity);
  running_.reserve(kInitialCapacity);
}

void MainQueue::post(Task task) {
  if (!task) return;
  std::lock_guard lock(mutex_);
  incoming_.push_back(std::move(task));
}

std::size_t MainQueue::drain() {
  {
    std::lock_guard lock(mutex_);
    assert(!draining_ && "MainQueue::drain called from inside a drained task");
    if (draining_) return 0;
    draining_ = true;
    // Swapping takes exactly what was posted so far; later posts land in the fresh vector.
    running_.swap(incoming_);
  }
  for (Task& task : running_) {
    try {
      task();
    } catch (const std::exception& e) {
      spdlog::error("main queue: a posted task threw: {}", e.what());
    } catch (...) {
      spdlog::error("main queue: a posted task threw a non-standard exception");
    }
  }
  const std::size_t ran = running_.size();
  running_.clear();
  std::lock_guard lock(mutex_);
  draining_ = false;
  return ran;
}

std::size_t MainQueue::pending() const {
  std::lock_guard lock(mutex_);
  return incoming_.size();
}

MainQueue& main_queue() {
  static MainQueue queue;
  return queue;
}

}  // namespace hf
