/*
 * Hashes three integers into a seed, then advances one 64-bit state per draw; floats, ranges and
 * weighted picks all go through NextULong.
 */
#include "game/events/gates/gates_random.h"

namespace orv::gates {

std::uint64_t GatesRandom::SplitMix(std::uint64_t x) {
  std::uint64_t z = x + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

std::uint64_t GatesRandom::Seed(std::int32_t a, std::int32_t b, std::int32_t c) {
  // Widening through 32 unsigned bits keeps a negative input from filling the upper half.
  const auto u = [](std::int32_t v) { return static_cast<std::uint64_t>(static_cast<std::uint32_t>(v)); };
  return SplitMix(SplitMix(SplitMix(u(a)) ^ u(b)) ^ u(c));
}

GatesRandom::GatesRandom(std::uint64_t seed) : state_(SplitMix(seed)) {
  // Zero would stay zero through every shift and xor.
  if (state_ == 0) state_ = 0x9E3779B97F4A7C15ull;
}

std::uint64_t GatesRandom::NextULong() {
  std::uint64_t s = state_;
  s ^= s >> 12;
  s ^= s << 25;
  s ^= s >> 27;
  state_ = s;
  return s * 0x2545F4914F6CDD1Dull;
}

// A float holds 24 bits exactly, so the result never rounds up to 1.
float GatesRandom::Value() { return static_cast<float>(NextULong() >> 40) * (1.0f / 16777216.0f); }

int GatesRandom::Range(int min_inclusive, int max_exclusive) {
  if (min_inclusive >= max_exclusive) return min_inclusive;
  // The 64-bit difference cannot overflow, even across the full int range.
  const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(max_exclusive) - min_inclusive);
  return min_inclusive + static_cast<int>(NextULong() % span);
}

int GatesRandom::PickWeighted(std::span<const float> weights) {
  float total = 0;
  for (float w : weights)
    if (w > 0) total += w;
  if (total <= 0) return 0;
  float r = total * Value();
  int last = 0;
  for (std::size_t i = 0; i < weights.size(); ++i) {
    if (weights[i] <= 0) continue;
    last = static_cast<int>(i);
    r -= weights[i];
    if (r < 0) return last;
  }
  // Reached when rounding leaves r at zero or above.
  return last;
}

}  // namespace orv::gates
