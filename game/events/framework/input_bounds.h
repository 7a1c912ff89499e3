#pragma once
// The small bounds a mode applies to outside input (its saved record read back, its configuration
// file and the server's overrides) and to what its setters write: lists no longer than a limit,
// lists grown to an index, amounts that are positive or zero, finite numbers within a range.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/platform/bignum.h"

namespace orv::events::bounds {

template <typename T>
void Cap(std::vector<T>& v, std::size_t n) {
  if (v.size() > n) v.resize(n);
}

// Makes v[i] exist (new elements value-initialised); i must not be negative.
template <typename T>
void Grow(std::vector<T>& v, std::int32_t i) {
  if (static_cast<std::int32_t>(v.size()) <= i) v.resize(static_cast<std::size_t>(i) + 1, T{});
}

inline BigDouble Positive(const BigDouble& b) { return b.Sign() > 0 ? b : BigDouble(); }
inline double Finite0(double d) { return std::isfinite(d) && d > 0 ? d : 0; }
inline float Finite0(float f) { return std::isfinite(f) && f > 0 ? f : 0; }

// Not finite: the fallback; else the nearest bound of [lo, hi].
template <typename T>
void Bound(T& v, T lo, T hi, T fallback) {
  if (!std::isfinite(static_cast<double>(v))) {
    v = fallback;
    return;
  }
  v = std::clamp(v, lo, hi);
}
inline void Bound(std::int32_t& v, std::int32_t lo, std::int32_t hi) { v = std::clamp(v, lo, hi); }

}  // namespace orv::events::bounds
