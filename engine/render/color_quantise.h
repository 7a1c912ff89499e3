#pragma once
// Float colour to 8-bit channels, the same bytes as Color32::FromColor (clamp, then round half
// away from zero), four channels at once: per-vertex packing of lines and particles is hot. NaN
// packs as 0.
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "engine/base/math_types.h"

namespace orv::render_detail {

inline Color32 QuantiseColor(const Color& c) {
#if defined(__SSE2__)
  // Color32::Channel's steps on the four channels at once. max(v, 0) then min(., 1) keep its
  // comparisons' order, so NaN still packs as 0; the truncation and the half test are the same.
  __m128 v = _mm_set_ps(c.a, c.b, c.g, c.r);
  v = _mm_min_ps(_mm_max_ps(v, _mm_setzero_ps()), _mm_set1_ps(1.f));
  const __m128 x = _mm_mul_ps(v, _mm_set1_ps(255.0f));
  const __m128i whole = _mm_cvttps_epi32(x);
  const __m128i up = _mm_castps_si128(_mm_cmpge_ps(_mm_sub_ps(x, _mm_cvtepi32_ps(whole)), _mm_set1_ps(0.5f)));
  const __m128i q = _mm_sub_epi32(whole, up);  // up is all ones (-1) where the channel rounds up
  const __m128i bytes = _mm_packus_epi16(_mm_packs_epi32(q, q), _mm_setzero_si128());
  // r, g, b, a: the lanes' order in memory.
  return std::bit_cast<Color32>(static_cast<std::uint32_t>(_mm_cvtsi128_si32(bytes)));
#else
  return Color32::FromColor(c);
#endif
}

}  // namespace orv::render_detail
