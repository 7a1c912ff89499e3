// Big-number hot paths: every broken block adds credits, every frame compares costs with the wallet,
// every price is a power, and every number on screen is scaled for the notation.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "engine/platform/bignum.h"

namespace orv {
namespace {

// Operand pairs cycled through so that the work is not folded away: {a, b}.
std::vector<std::pair<BigDouble, BigDouble>> Pairs(std::int64_t base_exponent, std::int64_t gap) {
  std::vector<std::pair<BigDouble, BigDouble>> out;
  for (int i = 0; i < 64; ++i) {
    out.emplace_back(BigDouble::FromParts(1.0 + i * 0.137, base_exponent + (i % 3)),
                     BigDouble::FromParts(9.5 - i * 0.121, base_exponent + (i % 3) - gap));
  }
  return out;
}

// Exponent 2 keeps the values in the double range (the usual credits); exponent 400 is past it.
void BM_AddSameExponent(benchmark::State& state) {
  const auto pairs = Pairs(state.range(0), 0);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ & 63];
    benchmark::DoNotOptimize(a + b);
  }
}
BENCHMARK(BM_AddSameExponent)->Arg(2)->Arg(400);

void BM_AddDifferentExponent(benchmark::State& state) {
  const auto pairs = Pairs(400, state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ & 63];
    benchmark::DoNotOptimize(a + b);
  }
}
// A gap of 5 adds through the mantissas; a gap of 30 returns the larger at once.
BENCHMARK(BM_AddDifferentExponent)->Arg(5)->Arg(30);

void BM_AccumulateCredits(benchmark::State& state) {
  BigDouble wallet(1e6);
  const BigDouble block(37.0);
  for (auto _ : state) {
    wallet += block;
    benchmark::DoNotOptimize(wallet);
  }
}
BENCHMARK(BM_AccumulateCredits);

void BM_Multiply(benchmark::State& state) {
  const auto pairs = Pairs(state.range(0), 1);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ & 63];
    benchmark::DoNotOptimize(a * b);
  }
}
BENCHMARK(BM_Multiply)->Arg(2)->Arg(400);

void BM_Divide(benchmark::State& state) {
  const auto pairs = Pairs(state.range(0), 1);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ & 63];
    benchmark::DoNotOptimize(a / b);
  }
}
BENCHMARK(BM_Divide)->Arg(2)->Arg(400);

void BM_Compare(benchmark::State& state) {
  const auto pairs = Pairs(400, 0);
  std::size_t i = 0;
  for (auto _ : state) {
    const auto& [a, b] = pairs[i++ & 63];
    benchmark::DoNotOptimize(a < b);
    benchmark::DoNotOptimize(a >= b);
  }
}
BENCHMARK(BM_Compare);

// A price: base cost times growth to the power of the level.
void BM_Pow(benchmark::State& state) {
  const BigDouble growth(1.15);
  const double level = static_cast<double>(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(growth.Pow(level));
  }
}
BENCHMARK(BM_Pow)->Arg(50)->Arg(5000)->Arg(500000);

void BM_PowFractional(benchmark::State& state) {
  const BigDouble base = BigDouble::FromParts(4.0, state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(base.Pow(0.5));
  }
}
BENCHMARK(BM_PowFractional)->Arg(10)->Arg(1000);

// The notation divides by 10^(3 * floor(e / 3)), i.e. takes the mantissa times 10^(e mod 3).
void BM_NotationScaling(benchmark::State& state) {
  std::vector<BigDouble> values;
  for (int i = 0; i < 64; ++i) values.push_back(BigDouble::FromParts(1.0 + i * 0.14, 3 + i * 7));
  std::size_t i = 0;
  for (auto _ : state) {
    const BigDouble& v = values[i++ & 63];
    const std::int64_t e = v.exponent();
    const std::int64_t group = 3 * (e / 3);
    benchmark::DoNotOptimize((v / BigDouble::Pow10(group)).ToDouble());
  }
}
BENCHMARK(BM_NotationScaling);

void BM_ToDouble(benchmark::State& state) {
  std::vector<BigDouble> values;
  for (int i = 0; i < 64; ++i) values.push_back(BigDouble(1000.0 + i * 7919.0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(values[i++ & 63].ToDouble());
  }
}
BENCHMARK(BM_ToDouble);

}  // namespace
}  // namespace orv
