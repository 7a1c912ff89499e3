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
  std::array<std::int32_t, 56> seed_array_{};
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
  static Vec2 InsideUnitCircle();  // uniform in the disc of radius 1 (its edge included)
};

// Random GUID v4 in the 36-character hyphenated lower-case form.
std::string NewGuid();

}  // namespace orv
