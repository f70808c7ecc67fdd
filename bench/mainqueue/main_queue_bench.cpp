#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "platform/mainqueue/main_queue.h"

namespace {

// One frame's worth of results: post N small tasks, then drain them on the loop thread.
void BM_PostThenDrain(benchmark::State& state) {
  hf::MainQueue queue;
  const auto n = static_cast<int>(state.range(0));
  int sink = 0;
  for (auto _ : state) {
    for (int i = 0; i < n; ++i) queue.post([&sink] { ++sink; });
    queue.drain();
  }
  benchmark::DoNotOptimize(sink);
  state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_PostThenDrain)->Arg(1)->Arg(16)->Arg(256);

// A drain while four other threads post continuously: the lock is shared with them.
void BM_DrainUnderContention(benchmark::State& state) {
  hf::MainQueue queue;
  std::atomic<bool> stop{false};
  std::vector<std::thread> posters;
  for (int t = 0; t < 4; ++t) {
    posters.emplace_back([&] {
      while (!stop) {
        queue.post([] {});
        std::this_thread::yield();
      }
    });
  }
  std::size_t ran = 0;
  for (auto _ : state) ran += queue.drain();
  stop = true;
  for (auto& p : posters) p.join();
  queue.drain();
  state.counters["tasks_per_drain"] = static_cast<double>(ran) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_DrainUnderContention);

}  // namespace
