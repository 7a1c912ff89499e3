#pragma once
// Curves and gradients that effects, lines and tweens evaluate over a normalised time.
#include <initializer_list>
#include <span>
#include <utility>
#include <vector>

#include "engine/base/math_types.h"
#include "engine/render/inline_vector.h"

namespace orv {

struct Keyframe {
  float time = 0.f;
  float value = 0.f;
  float inTangent = 0.f;   // slope arriving at the key
  float outTangent = 0.f;  // slope leaving the key; an infinite tangent on either side steps
  friend bool operator==(const Keyframe&, const Keyframe&) = default;
};

enum class CurveWrap { Clamp, Loop, PingPong };

// Cubic Hermite segments between keys sorted by time.
class AnimationCurve {
 public:
  // Two keys (a constant, a line, an ease) are held in the curve itself.
  using KeyList = InlineVector<Keyframe, 2>;

  AnimationCurve() = default;
  AnimationCurve(std::initializer_list<Keyframe> keys);

  static AnimationCurve Constant(float t0, float t1, float value);
  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  // Becomes Linear(t0, v0, t1, v1) (wrap modes back to Clamp) in its own storage: for curves
  // set every frame.
  void SetLinear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  // Keys at the given (time, value) points joined by straight lines.
  static AnimationCurve Piecewise(std::initializer_list<std::pair<float, float>> points);

  // An empty curve evaluates to 0; one key gives its value everywhere.
  float Evaluate(float t) const;
  // Evaluate at each of `ts` (rising, as along a line) into `out` (as long): the same values, with
  // the key search walked forward instead of started again for every point.
  void EvaluateRising(std::span<const float> ts, std::span<float> out) const;
  // Evaluate at each of `ts` (in any order, as particles' ages) into `out` (as long): the same
  // values from one loop, a time equal to the one before it taking its value.
  void EvaluateMany(std::span<const float> ts, std::span<float> out) const;
  // True when the curve has one value everywhere (its keys agree and none slopes; wrapping cannot
  // leave it either), written to `value`: callers then skip evaluating per point.
  bool ConstantValue(float& value) const;

  // Inserts in time order and returns the index; a key at an existing time replaces it.
  int AddKey(const Keyframe& key);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0.f, 0.f}); }
  bool RemoveKey(int index);
  void Clear() { keys_.clear(); }
  const KeyList& Keys() const { return keys_; }
  int Length() const { return static_cast<int>(keys_.size()); }
  // Sets key tangents to the average slope of its neighbours (one-sided at the ends).
  void SmoothTangents();

  CurveWrap preWrapMode = CurveWrap::Clamp;
  CurveWrap postWrapMode = CurveWrap::Clamp;

  friend bool operator==(const AnimationCurve&, const AnimationCurve&) = default;

 private:
  KeyList keys_;
};

struct GradientColorKey {
  Color color = Color::white();
  float time = 0.f;
  friend bool operator==(const GradientColorKey&, const GradientColorKey&) = default;
};
struct GradientAlphaKey {
  float alpha = 1.f;
  float time = 0.f;
  friend bool operator==(const GradientAlphaKey&, const GradientAlphaKey&) = default;
};

enum class GradientMode { Blend, Fixed };

// Colour and alpha keys evaluated separately: rgb from the colour keys, a from the alpha keys.
class Gradient {
 public:
  // A two-colour gradient's keys are held in the gradient itself, and a fade's few alpha keys.
  using ColorKeyList = InlineVector<GradientColorKey, 2>;
  using AlphaKeyList = InlineVector<GradientAlphaKey, 4>;

  Gradient() = default;
  Gradient(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas) {
    SetKeys(std::move(colors), std::move(alphas));
  }
  // From one colour to another, alpha included.
  static Gradient TwoColors(const Color& from, const Color& to);
  // Becomes TwoColors(from, to) (mode back to Blend) in its own storage: for lines recoloured
  // every frame.
  void SetTwoColors(const Color& from, const Color& to);

  // Keys are sorted by time; without colour keys rgb is white, without alpha keys alpha is 1.
  void SetKeys(std::vector<GradientColorKey> colors, std::vector<GradientAlphaKey> alphas);
  Color Evaluate(float t) const;
  // Evaluate at each of `ts` (rising) into `out` (as long), walking the keys forward.
  void EvaluateRising(std::span<const float> ts, std::span<Color> out) const;
  // Evaluate at each of `ts` (in any order) into `out` (as long), as AnimationCurve::EvaluateMany.
  void EvaluateMany(std::span<const float> ts, std::span<Color> out) const;
  // True when every colour key shares one colour and every alpha key one alpha (blending equal
  // keys gives them back exactly), the colour written to `value`.
  bool ConstantValue(Color& value) const;
  const ColorKeyList& ColorKeys() const { return colors_; }
  const AlphaKeyList& AlphaKeys() const { return alphas_; }

  // Blend interpolates between keys; Fixed holds each key's value up to its time.
  GradientMode mode = GradientMode::Blend;

  friend bool operator==(const Gradient&, const Gradient&) = default;

 private:
  ColorKeyList colors_;
  AlphaKeyList alphas_;
};

}  // namespace orv
