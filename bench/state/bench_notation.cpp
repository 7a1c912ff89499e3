// Number notation runs for every readout on screen, every frame. Each call gets a number it has
// not seen just before (readouts change every frame), built the way game values are (arithmetic on
// big numbers), and the text is consumed, so neither a repeated input nor a dropped result makes
// a path look cheaper than it is on screen.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "game/state/notation.h"

namespace {

using orv::BigDouble;

// `count` values from `from` upwards, each `step` times the one before, as a growing readout.
std::vector<BigDouble> Growing(BigDouble from, double step, int count) {
  std::vector<BigDouble> v;
  v.reserve(static_cast<std::size_t>(count));
  const BigDouble k(step);
  for (int i = 0; i < count; ++i, from *= k) v.push_back(from);
  return v;
}

void Consume(const std::string& text) {
  benchmark::DoNotOptimize(text.data());
  benchmark::DoNotOptimize(text.size());
  benchmark::ClobberMemory();
}

template <class F>
void Run(benchmark::State& state, const std::vector<BigDouble>& values, F notate) {
  std::size_t i = 0;
  for (auto _ : state) {
    Consume(notate(values[i]));
    if (++i == values.size()) i = 0;
  }
}

// Magnitudes from a first run's credits to a late galaxy's: the standard suffixes.
void BM_NotateInt(benchmark::State& state) {
  const auto values = Growing(BigDouble(1234.5678), 1.37, 2048);
  Run(state, values, [](const BigDouble& v) { return orv::Methods::NotateInt(v, 2); });
}
BENCHMARK(BM_NotateInt);

// Below 1000: floored and written with group separators.
void BM_NotateIntSmall(benchmark::State& state) {
  std::vector<BigDouble> values;
  for (int i = 0; i < 1000; ++i) values.push_back(BigDouble(i * 0.997 + 0.25));
  Run(state, values, [](const BigDouble& v) { return orv::Methods::NotateInt(v, 2); });
}
BENCHMARK(BM_NotateIntSmall);

void BM_FormatCost(benchmark::State& state) {
  const auto values = Growing(BigDouble::FromParts(3.21, 4), 1.15, 2048);
  Run(state, values, [](const BigDouble& v) { return orv::GameUtilities::FormatCost(v); });
}
BENCHMARK(BM_FormatCost);

// Exponents of 303 and more: the generated suffixes.
void BM_GeneratedSuffix(benchmark::State& state) {
  const auto values = Growing(BigDouble::FromParts(4.2, 303), 1.0e7, 2048);
  Run(state, values, [](const BigDouble& v) { return orv::Methods::NotateInt(v, 2); });
}
BENCHMARK(BM_GeneratedSuffix);

// A HUD frame: eight readouts, each a little larger than in the frame before.
void BM_EightReadoutsPerFrame(benchmark::State& state) {
  std::vector<BigDouble> readouts;
  for (int i = 0; i < 8; ++i) readouts.push_back(BigDouble::FromParts(1.0 + 0.7 * i, 3 * i + 2));
  const BigDouble growth(1.0005);
  for (auto _ : state) {
    for (BigDouble& r : readouts) {
      r *= growth;
      Consume(orv::Methods::NotateInt(r, 2));
    }
  }
}
BENCHMARK(BM_EightReadoutsPerFrame);

}  // namespace
