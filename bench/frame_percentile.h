#pragma once
// The percentile of a benchmark's per-frame samples (nearest rank), for the p50 / p99 counters.
#include <algorithm>
#include <cstddef>
#include <vector>

namespace orv::bench {

inline double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<std::size_t>(std::min<double>(static_cast<double>(v.size() - 1), p / 100 * (v.size() - 1) + 0.5))];
}

}  // namespace orv::bench
