/*
 * Turns a tween's normalised time into progress with one formula per ease, keeping no state
 * between calls. Evaluate settles both ends first, so the formulas see only times strictly between
 * 0 and 1. Each Out shape is its In shape turned half round, 1 - in(1 - t), and the InOut shapes
 * join a half-size In to a half-size Out at 0.5. The bounce eases share one piecewise helper.
 */
#include "engine/anim/ease.h"

#include <algorithm>
#include <cmath>

namespace orv::anim {
namespace {

constexpr float kPi = 3.14159265358979f;

// Four arcs of one parabola. n is d squared, so the first arc reaches 1 at t = 1/d. Each later arc
// is centred on its own dip and lifted to touch 1 at both ends: the second dips to 0.75 at 1.5/d.
float OutBounce(float t) {
  constexpr float n = 7.5625f, d = 2.75f;
  if (t < 1.0f / d) return n * t * t;
  if (t < 2.0f / d) {
    t -= 1.5f / d;
    return n * t * t + 0.75f;
  }
  if (t < 2.5f / d) {
    t -= 2.25f / d;
    return n * t * t + 0.9375f;
  }
  t -= 2.625f / d;
  return n * t * t + 0.984375f;
}

float Pow(float b, float e) { return static_cast<float>(std::pow(static_cast<double>(b), static_cast<double>(e))); }
float Sin(float x) { return static_cast<float>(std::sin(static_cast<double>(x))); }
float Cos(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }
float Sqrt(float x) { return static_cast<float>(std::sqrt(static_cast<double>(std::max(0.0f, x)))); }

}  // namespace

float Evaluate(Ease ease, float t, float s) {
  // The ends are returned rather than computed because some formulas miss them: InExpo would give
  // 2^-10, about 0.001, at 0.
  if (!(t > 0.0f)) return 0.0f;  // also NaN
  if (t >= 1.0f) return 1.0f;
  switch (ease) {
    case Ease::Linear: return t;
    case Ease::InQuad: return t * t;
    case Ease::OutQuad: return -t * (t - 2.0f);
    case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : -1.0f + (4.0f - 2.0f * t) * t;
    case Ease::InCubic: return t * t * t;
    case Ease::OutCubic: {
      const float u = t - 1.0f;
      return u * u * u + 1.0f;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 2.0f * t - 2.0f;
      return 0.5f * u * u * u + 1.0f;
    }
    case Ease::InQuart: return t * t * t * t;
    // u is negative and an even power loses its sign, hence 1 minus the term where OutCubic adds
    // 1.
    case Ease::OutQuart: {
      const float u = t - 1.0f;
      return 1.0f - u * u * u * u;
    }
    case Ease::InOutQuart: {
      if (t < 0.5f) return 8.0f * t * t * t * t;
      const float u = t - 1.0f;
      return 1.0f - 8.0f * u * u * u * u;
    }
    case Ease::InSine: return 1.0f - Cos(t * kPi * 0.5f);
    case Ease::OutSine: return Sin(t * kPi * 0.5f);
    case Ease::InOutSine: return -0.5f * (Cos(kPi * t) - 1.0f);
    case Ease::InExpo: return Pow(2.0f, 10.0f * (t - 1.0f));
    case Ease::OutExpo: return 1.0f - Pow(2.0f, -10.0f * t);
    case Ease::InOutExpo:
      return t < 0.5f ? 0.5f * Pow(2.0f, 20.0f * t - 10.0f) : 1.0f - 0.5f * Pow(2.0f, -20.0f * t + 10.0f);
    case Ease::InCirc: return 1.0f - Sqrt(1.0f - t * t);
    case Ease::OutCirc: {
      const float u = t - 1.0f;
      return Sqrt(1.0f - u * u);
    }
    case Ease::InOutCirc: {
      if (t < 0.5f) return 0.5f * (1.0f - Sqrt(1.0f - 4.0f * t * t));
      const float u = 2.0f * t - 2.0f;
      return 0.5f * (Sqrt(1.0f - u * u) + 1.0f);
    }
    case Ease::InBack: return t * t * ((s + 1.0f) * t - s);
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return u * u * ((s + 1.0f) * u + s) + 1.0f;
    }
    case Ease::InOutBack: {
      // Each half is drawn at half height, which would shrink the overshoot, so it is enlarged
      // first: 1.70158 becomes about 2.595 and the dip stays near 0.1.
      const float k = s * 1.525f;
      if (t < 0.5f) {
        const float u = 2.0f * t;
        return 0.5f * (u * u * ((k + 1.0f) * u - k));
      }
      const float u = 2.0f * t - 2.0f;
      return 0.5f * (u * u * ((k + 1.0f) * u + k) + 2.0f);
    }
    // The 0.075 shift is a quarter of the 0.3 period, so the sine is -1 at t = 1 and the curve
    // arrives at 1.
    case Ease::InElastic: {
      const float u = t - 1.0f;
      return -Pow(2.0f, 10.0f * u) * Sin((u - 0.075f) * (2.0f * kPi) / 0.3f);
    }
    case Ease::OutElastic: return Pow(2.0f, -10.0f * t) * Sin((t - 0.075f) * (2.0f * kPi) / 0.3f) + 1.0f;
    case Ease::InOutElastic: {
      const float u = 2.0f * t - 1.0f;
      const float w = Sin((u - 0.1125f) * (2.0f * kPi) / 0.45f);
      if (u < 0.0f) return -0.5f * Pow(2.0f, 10.0f * u) * w;
      return 0.5f * Pow(2.0f, -10.0f * u) * w + 1.0f;
    }
    case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce: return OutBounce(t);
    case Ease::InOutBounce: return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * OutBounce(2.0f * t - 1.0f) + 0.5f;
  }
  // Reached only by a value outside the enumerators, which then behaves as Linear.
  return t;
}

}  // namespace orv::anim
