#pragma once
// Small helpers shared by the weapon kinds: cell lookups of fractional positions that never
// overflow, directions, turns in degrees, colour blends and level-spec selection. Single
// precision; trigonometry goes through double and is rounded to float so results match on every
// build.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/math_types.h"
#include "game/mining/mining_grid.h"

namespace orv::weapons::wmath {

inline constexpr float kPi = 3.1415927f;
inline constexpr float kDegToRad = 0.017453292f;
inline constexpr float kRadToDeg = 57.29578f;

// floor(v) as an int; non-finite or huge values land far outside any grid instead of being
// undefined.
inline int FloorToInt(float v) {
  if (!(v > -1e9f)) return -1000000000;
  if (v > 1e9f) return 1000000000;
  return static_cast<int>(std::floor(v));
}
inline run::Cell CellUnder(Vec2 p) { return {FloorToInt(p.x), FloorToInt(p.y)}; }

// A float or double count turned into an int in [lo, hi]; NaN gives lo.
template <typename T>
inline int ClampToInt(T v, int lo, int hi) {
  if (!(v >= static_cast<T>(lo))) return lo;
  if (v >= static_cast<T>(hi)) return hi;
  return static_cast<int>(v);
}

inline float Sin(float r) { return static_cast<float>(std::sin(static_cast<double>(r))); }
inline float Cos(float r) { return static_cast<float>(std::cos(static_cast<double>(r))); }
inline float Atan2(float y, float x) { return static_cast<float>(std::atan2(static_cast<double>(y), static_cast<double>(x))); }
inline float Pow(float b, float e) { return static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(e))); }
inline float Exp(float v) { return static_cast<float>(std::exp(static_cast<double>(v))); }

inline Vec2 FromAngleDeg(float deg) { return {Cos(deg * kDegToRad), Sin(deg * kDegToRad)}; }
// Turns v counter-clockwise by deg degrees.
inline Vec2 RotateDeg(Vec2 v, float deg) {
  const float c = Cos(deg * kDegToRad), s = Sin(deg * kDegToRad);
  return {v.x * c - v.y * s, v.x * s + v.y * c};
}

inline Color Toward(Color a, Color b, float t) {
  return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
inline Color WithAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

inline Vec2 CellCentre(run::Cell c) { return {static_cast<float>(c.x) + 0.5f, static_cast<float>(c.y) + 0.5f}; }

// The level spec that the current stars select: stars clamped to the specs; nullptr without any.
template <typename Spec>
const Spec* SpecFor(const std::vector<Spec>& specs, std::int32_t stars) {
  if (specs.empty()) return nullptr;
  const auto i = static_cast<std::size_t>(std::clamp<std::int32_t>(stars, 0, static_cast<std::int32_t>(specs.size()) - 1));
  return &specs[i];
}

// Cells an area weapon reaches per second: its shots times a disc of `radius_cells` times the share
// of the disc that is usually solid (at least 1 %).
inline float DiscTargetsPerSecond(float shots_per_second, std::int32_t radius_cells, float fill) {
  const float r = static_cast<float>(std::max(radius_cells, 0));
  return shots_per_second * kPi * r * r * std::max(fill, 0.01f);
}

}  // namespace orv::weapons::wmath
