#pragma once
// Random generators: the engine's shared generator, and the seeded subtractive generator whose
// exact sequences deterministic content depends on.
#include <array>
#include <cstdint>
#include <string>

#include "engine/platform/math.h"  // Vec2, Clamp

namespace orv {

// The seeded subtractive generator after Knuth (32-bit signed arithmetic with wrap-around).
// A sample in [0, 1) is the raw draw times 1 / 2147483647 (a multiplication by the reciprocal,
// which the sequences depend on to the last bit).
class SubtractiveRandom {
 public:
  explicit SubtractiveRandom(std::int32_t seed);
  std::int32_t Next();                         // [0, 2147483647)
  // [0, max); 0 when max <= 0.
  std::int32_t Next(std::int32_t max_exclusive);
  // [min, max); min when max <= min. A range wider than 2147483647 draws two raw values for a
  // sample with more bits.
  std::int32_t Next(std::int32_t min_inclusive, std::int32_t max_exclusive);
  double NextDouble();                         // [0, 1)

 private:
  std::int32_t Sample();  // one raw draw
  double SampleForLargeRange();
  std::array<std::int32_t, 56> seed_array_;  // filled whole by the constructor
  int inext_ = 0;
  int inextp_ = 21;
};

// The engine's generator (xoshiro256**), one state per thread: a thread's state is seeded from
// the system's random bytes at its first draw unless InitState or SetState ran on that thread
// first. The same seed gives the same sequence, and draws on one thread never move another's.
class EngineRandom {
 public:
  struct State {
    std::uint64_t s[4];
  };
  static void InitState(std::uint32_t seed);
  static State GetState();
  static void SetState(const State& state);
  // Uniform integer in [min, max); min when max <= min.
  static int Range(int min_inclusive, int max_exclusive);
  // Uniform float in [min, max] (inclusive).
  static float Range(float min_inclusive, float max_inclusive);
  static float Value();  // [0, 1]
  // Uniform in the disc of radius 1 (its edge included). Inline: every break burst draws one per
  // particle, and the call and the seeded check in each draw cost as much as the draws.
  static Vec2 InsideUnitCircle();
};

namespace random_detail {

// xoshiro256** on one thread's state; trivially built, so a thread reaches its own without an
// initialisation guard.
struct EngineGenerator {
  EngineRandom::State state;
  bool seeded;

  static std::uint64_t Rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  void Seed(std::uint64_t seed);
  // From the system's random bytes: a thread's first draw when nothing seeded it.
  void SeedFromSystem();
  // One step of a seeded state.
  std::uint64_t NextSeeded() {
    auto& s = state.s;
    const std::uint64_t result = Rotl(s[1] * 5, 7) * 9;
    const std::uint64_t t = s[1] << 17;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 45);
    return result;
  }
  std::uint64_t Next() {
    if (!seeded) SeedFromSystem();
    return NextSeeded();
  }
  // 24 random bits over 2^24 - 1 steps: both 0 and 1 can come out, and every step is a float.
  static float UnitOf(std::uint64_t bits) { return static_cast<float>(bits >> 40) * (1.0f / 16777215.0f); }
  float Unit() { return UnitOf(Next()); }
};

// Per thread rather than shared behind a lock: the frame draws often, and a worker's draws must
// not move the main thread's reproducible sequence.
extern constinit thread_local EngineGenerator tls_generator;

}  // namespace random_detail

[[gnu::always_inline]] inline Vec2 EngineRandom::InsideUnitCircle() {
  random_detail::EngineGenerator& g = random_detail::tls_generator;
  if (!g.seeded) g.SeedFromSystem();
  while (true) {
    const float x = random_detail::EngineGenerator::UnitOf(g.NextSeeded()) * 2.0f - 1.0f;
    const float y = random_detail::EngineGenerator::UnitOf(g.NextSeeded()) * 2.0f - 1.0f;
    if (x * x + y * y <= 1.0f) return {x, y};
  }
}

// Random GUID v4 in the 36-character hyphenated lower-case form.
std::string NewGuid();

}  // namespace orv
