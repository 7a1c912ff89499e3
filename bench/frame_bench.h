#pragma once
// Helpers of the scene frame benchmarks: the percentile of per-frame samples (nearest rank), and
// the loop of a scene whose Tick() and Submit() each answer the CPU seconds of one half of a frame
// (simulation, submission) and whose Recorder() is the submission's DrawRecorder. Both halves run
// every frame; the chosen half's time is the manual time. Counters p50_ms, p99_ms, max_ms and
// draw_calls.
#include <algorithm>
#include <cstddef>
#include <vector>

#include <benchmark/benchmark.h>

namespace orv::bench {

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size() - 1), p / 100 * (v.size() - 1) + 0.5))];
}

template <bool kSimulation, class Scene>
void RunFrames(benchmark::State& state, Scene& scene) {
  std::vector<double> samples;
  for (auto _ : state) {
    const double tick = scene.Tick();
    const double submit = scene.Submit();
    const double cpu = kSimulation ? tick : submit;
    state.SetIterationTime(cpu);
    samples.push_back(cpu);
  }
  state.counters["p50_ms"] = Percentile(samples, 50) * 1000;
  state.counters["p99_ms"] = Percentile(samples, 99) * 1000;
  state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) * 1000;
  state.counters["draw_calls"] = scene.Recorder().DrawCalls();
}

}  // namespace orv::bench
