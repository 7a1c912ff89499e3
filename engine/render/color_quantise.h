#pragma once
// Float colour to 8-bit channels, the same bytes as Color32::FromColor (clamp, then round half
// away from zero) without a libm call per channel: per-vertex packing of lines and particles is
// hot. NaN packs as 0.
#include <cstdint>

#include "engine/core/math_types.h"

namespace orv::render_detail {

inline std::uint8_t QuantiseChannel(float v) {
  v = v > 0.f ? (v < 1.f ? v : 1.f) : 0.f;
  const float x = v * 255.0f;
  // x - trunc(x) is exact for 0 <= x <= 255, so the comparison rounds exactly as lround does.
  const int whole = static_cast<int>(x);
  return static_cast<std::uint8_t>(whole + (x - static_cast<float>(whole) >= 0.5f ? 1 : 0));
}

inline Color32 QuantiseColor(const Color& c) {
  return {QuantiseChannel(c.r), QuantiseChannel(c.g), QuantiseChannel(c.b), QuantiseChannel(c.a)};
}

}  // namespace orv::render_detail
