#pragma once
// Four-lane forms of std::min, std::max, std::clamp and a select, for the passes that work four
// floats at a time and must give the scalar form's bits. minps and maxps answer their second
// operand on a tie or a NaN; with the operands swapped they make the comparisons the std
// functions make, so NaN and signed zeros come out as there.
#if defined(__SSE2__)
#include <emmintrin.h>

namespace orv::simd {

// std::max(a, b) is (a < b) ? b : a.
inline __m128 Max(__m128 a, __m128 b) { return _mm_max_ps(b, a); }
// std::min(a, b) is (b < a) ? b : a.
inline __m128 Min(__m128 a, __m128 b) { return _mm_min_ps(b, a); }
// std::clamp(v, lo, hi) for lo <= hi.
inline __m128 Clamp(__m128 v, __m128 lo, __m128 hi) { return Min(Max(v, lo), hi); }
// Per lane: a where the mask is set, else b.
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }

}  // namespace orv::simd
#endif
