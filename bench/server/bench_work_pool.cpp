// A lane's hand-off: the time from TrySubmit to the task starting on a pool thread, when the next
// task comes `gap` microseconds after the last one ended (Arg). Within WorkPool::kWatchFor a
// watching thread takes it without a wake; past it the thread sleeps and is woken, as every
// hand-off was before threads watched.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdint>
#include <chrono>

#include "server/core/work_pool.h"

namespace orv::server {
namespace {

void BM_PoolHandOff(benchmark::State& state) {
  const auto gap = std::chrono::microseconds(state.range(0));
  WorkPool pool("bench", static_cast<int>(state.range(1)), 64);
  std::atomic<std::int64_t> started_ns{0};
  std::atomic<bool> done{false};
  const auto now_ns = [] {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
  };
  for (auto _ : state) {
    // The submitter's other work meanwhile (an I/O thread reading the next requests).
    const auto until = std::chrono::steady_clock::now() + gap;
    while (std::chrono::steady_clock::now() < until) {
    }
    done.store(false);
    const std::int64_t submitted = now_ns();
    if (!pool.TrySubmit([&] {
          started_ns.store(now_ns());
          done.store(true, std::memory_order_release);
        })) {
      state.SkipWithError("refused");
      break;
    }
    while (!done.load(std::memory_order_acquire)) {
    }
    state.SetIterationTime(static_cast<double>(started_ns.load() - submitted) / 1e9);
  }
}
// Gaps within and past the watch, for one thread and for a lane's 16.
BENCHMARK(BM_PoolHandOff)
    ->ArgsProduct({{0, 20, 200}, {1, 16}})
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(20000);

}  // namespace
}  // namespace orv::server
