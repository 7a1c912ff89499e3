#pragma once
// Small float helpers of the kind a game engine offers: clamping and interpolation, critically
// damped smoothing and 2D Perlin noise. Single precision throughout; exp and sqrt are taken in
// double and rounded to float, so results match on every build.
#include <cmath>
#include <limits>

// The value types are header-only and shared with every layer, so the platform uses the one Vec2.
#include "engine/base/math_types.h"

namespace orv {

namespace math {

inline constexpr float kInfinity = std::numeric_limits<float>::infinity();

inline float Clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }
inline float Clamp01(float v) { return Clamp(v, 0.0f, 1.0f); }
// t is clamped to [0, 1].
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
// Where v lies between a and b, clamped to [0, 1]; 0 when a == b.
inline float InverseLerp(float a, float b, float v) { return a != b ? Clamp01((v - a) / (b - a)) : 0.0f; }
// Moves current toward target by at most max_delta (a negative max_delta moves away).
inline float MoveTowards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}
// t wrapped into [0, length).
inline float Repeat(float t, float length) {
  return Clamp(t - std::floor(t / length) * length, 0.0f, length);
}
// t bounced between 0 and length.
inline float PingPong(float t, float length) {
  const float r = Repeat(t, length * 2.0f);
  return length - std::fabs(r - length);
}

// Critically damped smoothing of current toward target: velocity carries the state between calls.
// smooth_time is roughly the time to reach the target (at least 0.0001), max_speed caps the
// speed (math::kInfinity for none), dt is the step. Never overshoots the target.
float SmoothDamp(float current, float target, float& velocity, float smooth_time, float max_speed,
                 float dt);
Vec2 SmoothDamp(Vec2 current, Vec2 target, Vec2& velocity, float smooth_time, float max_speed,
                 float dt);

// Improved Perlin gradient noise in two dimensions, rescaled to [0, 1]; 0.5 at every integer
// lattice point, and the same for the same inputs on every run.
float PerlinNoise(float x, float y);

}  // namespace math
}  // namespace orv
