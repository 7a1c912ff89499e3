#pragma once
// Easing functions: map the normalised time of a tween (0..1) to its progress. Progress starts at
// 0 and ends at 1 exactly; back eases overshoot in between.
#include <cstdint>
#include <functional>

namespace orv::anim {

enum class Ease : std::uint8_t {
  Linear,
  InQuad, OutQuad, InOutQuad,
  InCubic, OutCubic, InOutCubic,
  InQuart, OutQuart, InOutQuart,
  InSine, OutSine, InOutSine,
  InExpo, OutExpo, InOutExpo,
  InCirc, OutCirc, InOutCirc,
  InBack, OutBack, InOutBack,
  InElastic, OutElastic, InOutElastic,
  InBounce, OutBounce, InOutBounce,
};

// The ease a tween gets when none is chosen.
inline constexpr Ease kDefaultEase = Ease::OutQuad;
// Overshoot of the back eases when none is given (about 10% past the target for OutBack).
inline constexpr float kDefaultOvershoot = 1.70158f;

// `t` is clamped to [0, 1]. `overshoot` is used by the back eases only.
float Evaluate(Ease ease, float t, float overshoot = kDefaultOvershoot);

// A curve given as a function of normalised time (e.g. an authored animation curve).
using EaseCurve = std::function<float(float)>;

}  // namespace orv::anim
