// Number notation runs for every readout on screen, every frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "game/state/notation.h"

namespace {

std::vector<orv::BigDouble> Readouts() {
  std::vector<orv::BigDouble> values;
  for (int e = 0; e < 320; e += 7) values.push_back(orv::BigDouble::FromParts(1.234567, e));
  values.push_back(orv::BigDouble(999.7));
  values.push_back(orv::BigDouble(-1500));
  return values;
}

void BM_NotateInt(benchmark::State& state) {
  const auto values = Readouts();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(orv::Methods::NotateInt(values[i], 2));
    i = (i + 1) % values.size();
  }
}
BENCHMARK(BM_NotateInt);

void BM_NotateIntSmall(benchmark::State& state) {
  const orv::BigDouble v(742.0);
  for (auto _ : state) benchmark::DoNotOptimize(orv::Methods::NotateInt(v, 2));
}
BENCHMARK(BM_NotateIntSmall);

void BM_FormatCost(benchmark::State& state) {
  const orv::BigDouble v = orv::BigDouble::FromParts(3.21, 47);
  for (auto _ : state) benchmark::DoNotOptimize(orv::GameUtilities::FormatCost(v));
}
BENCHMARK(BM_FormatCost);

void BM_GeneratedSuffix(benchmark::State& state) {
  const orv::BigDouble v = orv::BigDouble::FromParts(4.2, 3306);
  for (auto _ : state) benchmark::DoNotOptimize(orv::Methods::NotateInt(v, 2));
}
BENCHMARK(BM_GeneratedSuffix);

}  // namespace
