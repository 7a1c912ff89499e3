#pragma once
// The levels' own seeded generator (xorshift64* seeded through SplitMix64): the same numbers on
// every device, and nothing but the level generator draws from it.
#include <cstdint>
#include <span>

namespace orv::gates {

class GatesRandom {
 public:
  static std::uint64_t SplitMix(std::uint64_t x);
  static std::uint64_t Seed(std::int32_t a, std::int32_t b, std::int32_t c);

  explicit GatesRandom(std::uint64_t seed);
  std::uint64_t State() const { return state_; }

  std::uint64_t NextULong();
  float Value();  // [0, 1), 24 random bits
  bool Chance(float p) { return Value() < p; }
  float Range(float min, float max) { return (max - min) * Value() + min; }
  // [min, max); `min` without a draw when the range is empty.
  int Range(int min_inclusive, int max_exclusive);
  // An index drawn by its positive weight; 0 without a draw when no weight is positive.
  int PickWeighted(std::span<const float> weights);

 private:
  std::uint64_t state_;
};

}  // namespace orv::gates
