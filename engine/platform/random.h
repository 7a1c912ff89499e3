#pragma once
// Random generators: the engine's shared generator, and the seeded subtractive generator whose
// exact sequences deterministic content depends on.
#include <array>
#include <cstdint>
#include <string>

namespace orv {

struct Vec2f {
  float x = 0, y = 0;
};

// The seeded subtractive generator after Knuth (32-bit signed arithmetic with wrap-around).
class SubtractiveRandom {
 public:
  explicit SubtractiveRandom(std::int32_t seed);
  std::int32_t Next();                         // [0, 2147483647)
  std::int32_t Next(std::int32_t max_exclusive);  // [0, max)
  std::int32_t Next(std::int32_t min_inclusive, std::int32_t max_exclusive);
  double NextDouble();                         // [0, 1)

 private:
  std::int32_t Sample();
  std::array<std::int32_t, 56> seed_array_{};
  int inext_ = 0;
  int inextp_ = 21;
};

// The engine's shared generator: unseeded (time-seeded) by default, seedable, state save/restore.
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
  static Vec2f InsideUnitCircle();
};

// Random GUID v4 in the 36-character hyphenated lower-case form.
std::string NewGuid();

}  // namespace orv
