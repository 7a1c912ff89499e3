#pragma once
// The per-frame figures the scene benchmarks report: a sample's percentile and the p50, p99 and
// max counters (milliseconds) of a run of CPU-time samples in seconds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace orv::bench {

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::min<double>(v.size() - 1, p / 100 * (v.size() - 1) + 0.5))];
}

inline void ReportFrameTimes(benchmark::State& state, const std::vector<double>& samples) {
  state.counters["p50_ms"] = Percentile(samples, 50) * 1000;
  state.counters["p99_ms"] = Percentile(samples, 99) * 1000;
  state.counters["max_ms"] = samples.empty() ? 0 : *std::max_element(samples.begin(), samples.end()) * 1000;
}

}  // namespace orv::bench
