#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <random>
#include <vector>

#include "engine/render/inline_vector.h"
#include "engine/render/line_renderer_curve.h"

namespace orv {
namespace {

TEST(AnimationCurve, EvaluatesTable) {
  struct Case {
    const char* what;
    AnimationCurve curve;
    float t, expected;
  };
  const AnimationCurve lin = AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f);
  const AnimationCurve ease = AnimationCurve::EaseInOut(0.f, 0.f, 2.f, 10.f);
  const AnimationCurve mist = AnimationCurve::Piecewise({{0.f, 0.65f}, {0.4f, 1.f}, {1.f, 1.25f}});
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"empty", AnimationCurve{}, 0.5f, 0.f},
      {"single key", AnimationCurve{{0.3f, 7.f, 0.f, 0.f}}, -4.f, 7.f},
      {"linear start", lin, 0.f, 1.f},
      {"linear middle", lin, 0.25f, 0.75f},
      {"linear end", lin, 1.f, 0.f},
      {"clamped before", lin, -1.f, 1.f},
      {"clamped after", lin, 3.f, 0.f},
      {"ease middle", ease, 1.f, 5.f},
      {"ease quarter (smoothstep)", ease, 0.5f, 10.f * (3 * 0.0625f - 2 * 0.015625f)},
      {"piecewise key", mist, 0.4f, 1.f},
      {"piecewise first leg", mist, 0.2f, 0.825f},
      {"piecewise second leg", mist, 0.7f, 1.125f},
      {"constant", AnimationCurve::Constant(0.f, 1.f, 2.5f), 0.6f, 2.5f},
      {"stepped", AnimationCurve{{0.f, 1.f, 0.f, inf}, {1.f, 3.f, 0.f, 0.f}}, 0.99f, 1.f},
      // Hermite with slopes: value 0 -> 0, out tangent 1, in tangent -1: a hump of height 0.25.
      {"tangents", AnimationCurve{{0.f, 0.f, 0.f, 1.f}, {1.f, 0.f, -1.f, 0.f}}, 0.5f, 0.25f},
      {"nan reads the start", lin, std::nanf(""), 1.f},
  };
  for (const Case& c : cases) EXPECT_NEAR(c.curve.Evaluate(c.t), c.expected, 1e-5) << c.what;
}

// The keys' and points' small vector does what a std::vector does under every operation the
// curves, gradients and lines use, on either side of its own storage, copies and moves included.
TEST(InlineVector, MatchesAVectorAcrossItsOwnStorage) {
  using Small = InlineVector<Keyframe, 3>;
  auto same = [](const Small& s, const std::vector<Keyframe>& v) {
    return s.size() == v.size() && std::equal(s.begin(), s.end(), v.begin(), v.end()) &&
           (s.size() <= Small::kInline || !s.IsInline());
  };
  for (std::uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    std::mt19937 rng(seed);
    Small s;
    std::vector<Keyframe> v;
    auto key = [&] { return Keyframe{static_cast<float>(rng() % 100), static_cast<float>(rng() % 7), 0.f, 1.f}; };
    for (int step = 0; step < 60; ++step) {
      const std::size_t at = v.empty() ? 0 : rng() % (v.size() + 1);
      switch (rng() % 9) {
        case 0:
        case 1: {
          const Keyframe k = key();
          s.push_back(k);
          v.push_back(k);
          break;
        }
        case 2: {
          const Keyframe k = key();
          s.insert(s.begin() + at, k);
          v.insert(v.begin() + static_cast<std::ptrdiff_t>(at), k);
          break;
        }
        case 3:
          if (at < v.size()) {
            s.erase(s.begin() + at);
            v.erase(v.begin() + static_cast<std::ptrdiff_t>(at));
          }
          break;
        case 4: {
          const std::size_t n = rng() % 8;
          s.resize(n);
          v.resize(n);
          break;
        }
        case 5: {
          const std::size_t n = rng() % 6;
          const Keyframe k = key();
          s.assign(n, k);
          v.assign(n, k);
          break;
        }
        case 6:
          if (!v.empty()) {  // an element of its own storage pushed again
            s.push_back(s[at % s.size()]);
            v.push_back(v[at % v.size()]);
          }
          break;
        case 7: {  // a copy is its own; the original goes on unchanged
          Small copy = s;
          ASSERT_TRUE(same(copy, v));
          copy.push_back(key());
          ASSERT_TRUE(same(s, v));
          Small assigned;
          assigned.push_back(key());
          assigned = s;
          ASSERT_TRUE(same(assigned, v));
          break;
        }
        case 8: {  // moved out and back: nothing lost, the source left empty in its own storage
          Small moved = std::move(s);
          ASSERT_TRUE(same(moved, v));
          EXPECT_TRUE(s.empty() && s.IsInline());
          s = std::move(moved);
          EXPECT_TRUE(moved.empty() && moved.IsInline());
          break;
        }
      }
      ASSERT_TRUE(same(s, v)) << "step " << step;
      ASSERT_EQ(s == Small(v), true);
    }
  }
}

TEST(AnimationCurve, KeysStaySortedAndWrap) {
  AnimationCurve c;
  EXPECT_EQ(c.AddKey(1.f, 10.f), 0);
  EXPECT_EQ(c.AddKey(0.f, 0.f), 0);
  EXPECT_EQ(c.AddKey(0.5f, 5.f), 1);
  EXPECT_EQ(c.AddKey(0.5f, 6.f), 1);  // same time replaces
  ASSERT_EQ(c.Length(), 3);
  EXPECT_EQ(c.Keys()[1].value, 6.f);
  c.SmoothTangents();
  EXPECT_NEAR(c.Keys()[1].inTangent, 10.f, 1e-5);
  EXPECT_TRUE(c.RemoveKey(1));
  EXPECT_FALSE(c.RemoveKey(5));

  AnimationCurve saw = AnimationCurve::Linear(0.f, 0.f, 1.f, 1.f);
  saw.postWrapMode = CurveWrap::Loop;
  saw.preWrapMode = CurveWrap::PingPong;
  EXPECT_NEAR(saw.Evaluate(1.25f), 0.25f, 1e-5);
  EXPECT_NEAR(saw.Evaluate(-0.25f), 0.25f, 1e-5);
  EXPECT_NEAR(saw.Evaluate(-1.75f), 0.25f, 1e-5);
}

// Curves and gradients that the batch evaluations must agree with Evaluate on: empty and one-key
// curves, straight and eased segments, stepping tangents, wraps, smooth keys; gradients of one or
// many keys, both blend modes, fades whose colour keys share an rgb, one with a negative zero and
// one with an infinite channel (they only look alike), and ones that differ by a hair; fades of
// one alpha key and of several, with a step.
std::vector<AnimationCurve> TableCurves() {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve wrapped{{0.2f, 1.f, 0.f, 1.f}, {0.7f, 0.3f, -1.f, 0.f}};
  wrapped.preWrapMode = CurveWrap::PingPong;
  wrapped.postWrapMode = CurveWrap::Loop;
  AnimationCurve smooth{{0.f, 0.2f}, {0.25f, 0.9f}, {0.4f, 0.1f}, {1.f, 0.6f}};
  smooth.SmoothTangents();
  return {
      AnimationCurve{},
      AnimationCurve{{0.3f, 7.f, 0.f, 0.f}},
      AnimationCurve::Linear(0.f, 1.f, 1.f, 0.4f),
      AnimationCurve({{0.f, 1.f}, {1.f, 0.35f}}),
      AnimationCurve{{0.f, 1.f, 0.f, inf}, {1.f, 0.5f, 0.f, 0.f}},
      AnimationCurve{{0.f, 1.f, 0.f, inf}, {0.5f, 0.5f, 0.f, 0.f}, {1.f, 0.2f, 0.f, 0.f}},
      wrapped,
      smooth,
      AnimationCurve{{0.5f, 1.f, 0.f, 2.f}, {0.5f, 0.2f, -1.f, 0.f}},  // both keys at one time
  };
}

// A float's bits: equal values compare equal even when they are NaN, and a negative zero does not
// pass for a positive one.
std::uint32_t Bits(float v) {
  std::uint32_t u;
  std::memcpy(&u, &v, sizeof u);
  return u;
}

bool SameBits(const Color& x, const Color& y) {
  return Bits(x.r) == Bits(y.r) && Bits(x.g) == Bits(y.g) && Bits(x.b) == Bits(y.b) && Bits(x.a) == Bits(y.a);
}

std::vector<Gradient> TableGradients() {
  const float inf = std::numeric_limits<float>::infinity();
  const Color a(0.1f, 0.9f, 0.3f, 0.7f), b(0.8f, 0.2f, 0.6f, 0.1f);
  Gradient fixed({{a, 0.2f}, {b, 0.5f}}, {{0.5f, 0.4f}});
  fixed.mode = GradientMode::Fixed;
  const std::vector<GradientAlphaKey> fade = {{1.f, 0.f}, {1.f, 0.6f}, {0.f, 1.f}};
  Gradient fixed_fade({{a, 0.2f}, {a, 0.5f}}, fade);
  fixed_fade.mode = GradientMode::Fixed;
  return {
      Gradient{},
      Gradient::TwoColors(a, b),
      Gradient({{a, 0.f}, {b, 0.3f}, {a, 0.9f}}, {{0.5f, 0.1f}, {1.f, 0.6f}}),
      Gradient({{a, 0.f}, {b, 0.3f}, {b, 0.3f}, {a, 1.f}}, {}),
      fixed,
      Gradient({{Color::white(), 0.f}, {Color::white(), 1.f}}, fade),
      Gradient({{a, 0.1f}, {a.WithAlpha(0.2f), 0.8f}}, fade),
      Gradient({}, fade),
      Gradient({{Color(-0.f, 0.5f, 1.f), 0.f}, {Color(-0.f, 0.5f, 1.f), 1.f}}, fade),
      Gradient({{Color(inf, 0.5f, 1.f), 0.f}, {Color(inf, 0.5f, 1.f), 1.f}}, fade),
      Gradient({{a, 0.f}, {Color(a.r, a.g, 0.31f), 1.f}}, fade),
      fixed_fade,
      // Fades of one alpha, of four with a step (two keys at one time), and keys past the ends.
      Gradient({{a, 0.f}, {a, 1.f}}, {{0.4f, 0.3f}}),
      Gradient({{a, 0.f}, {a, 1.f}}, {{0.f, 0.f}, {1.f, 0.2f}, {0.3f, 0.2f}, {0.f, 0.9f}}),
      Gradient({{a, 0.f}, {a, 1.f}}, {{0.9f, -0.2f}, {0.1f, 0.45f}, {0.6f, 1.3f}}),
  };
}

// Along a line the times rise: the walked search must give exactly what Evaluate gives, also
// where a wrap sends a time back, at repeated times, on key times and for NaN.
TEST(EvaluateRising, EqualsEvaluateAtEveryTime) {
  const std::vector<AnimationCurve> curves = TableCurves();
  const std::vector<Gradient> gradients = TableGradients();
  std::vector<float> ts = {-0.5f, 0.f, 0.f, 0.1f, 0.2f, 0.2f, 0.25f, 0.3f, 0.33f, 0.4f, 0.5f, 0.69f, 0.7f, 0.9f, 1.f, 1.f, 1.4f};
  for (int i = 0; i <= 64; ++i) ts.push_back(static_cast<float>(i) / 64.f);
  std::sort(ts.begin(), ts.end());
  ts.push_back(std::nanf(""));
  for (std::size_t c = 0; c < curves.size(); ++c) {
    std::vector<float> out(ts.size());
    curves[c].EvaluateRising(ts, out);
    for (std::size_t i = 0; i < ts.size(); ++i)
      EXPECT_EQ(Bits(out[i]), Bits(curves[c].Evaluate(ts[i]))) << "curve " << c << " t " << ts[i];
  }
  for (std::size_t g = 0; g < gradients.size(); ++g) {
    std::vector<Color> out(ts.size());
    gradients[g].EvaluateRising(ts, out);
    for (std::size_t i = 0; i < ts.size(); ++i)
      EXPECT_TRUE(SameBits(out[i], gradients[g].Evaluate(ts[i]))) << "gradient " << g << " t " << ts[i];
  }
}

// Particles' ages come in any order: evaluating them in one loop must give bit for bit what
// Evaluate gives, including runs of equal times, times past either end, infinity and NaN.
TEST(EvaluateMany, EqualsEvaluateBitForBitInAnyOrder) {
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<AnimationCurve> curves = TableCurves();
  const std::vector<Gradient> gradients = TableGradients();
  std::vector<float> ts = {0.5f, -0.5f, 1.f, 0.f, 0.f, 0.25f, 0.2f, 0.2f, 0.7f, 1.4f, 0.33f, std::nanf(""), 0.69f, 0.6f, 1.f};
  for (int i = 0; i <= 64; ++i) ts.push_back(static_cast<float>((i * 37) % 65) / 64.f);
  ts.push_back(inf);
  // Past the first run of times the batch works in: the step's time, and a NaN in the next run.
  for (float t : {0.2f, 0.45f, 0.3f, -inf, std::nanf(""), 0.95f}) ts.push_back(t);
  for (std::size_t c = 0; c < curves.size(); ++c) {
    std::vector<float> out(ts.size());
    curves[c].EvaluateMany(ts, out);
    for (std::size_t i = 0; i < ts.size(); ++i)
      EXPECT_EQ(Bits(out[i]), Bits(curves[c].Evaluate(ts[i]))) << "curve " << c << " t " << ts[i];
  }
  for (std::size_t g = 0; g < gradients.size(); ++g) {
    std::vector<Color> out(ts.size());
    gradients[g].EvaluateMany(ts, out);
    for (std::size_t i = 0; i < ts.size(); ++i)
      EXPECT_TRUE(SameBits(out[i], gradients[g].Evaluate(ts[i]))) << "gradient " << g << " t " << ts[i];
  }
}

TEST(Gradient, EvaluatesColourAndAlphaKeysSeparately) {
  Gradient g({{Color(1, 0, 0), 0.f}, {Color(0, 0, 1), 1.f}, {Color(0, 1, 0), 0.5f}},
             {{1.f, 0.f}, {0.65f, 0.45f}, {0.f, 1.f}});
  struct Case {
    float t;
    Color expected;
  };
  const Case blend[] = {
      {-1.f, Color(1, 0, 0, 1)},      {0.f, Color(1, 0, 0, 1)},
      {0.25f, Color(0.5f, 0.5f, 0, 1.f - 0.35f * 0.25f / 0.45f)},
      {0.45f, Color(0.1f, 0.9f, 0, 0.65f)},
      {0.75f, Color(0, 0.5f, 0.5f, 0.65f * (1.f - 0.3f / 0.55f))},
      {1.f, Color(0, 0, 1, 0)},       {2.f, Color(0, 0, 1, 0)},
  };
  for (const Case& c : blend) {
    SCOPED_TRACE(c.t);
    const Color got = g.Evaluate(c.t);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5);
    EXPECT_NEAR(got.g, c.expected.g, 1e-5);
    EXPECT_NEAR(got.b, c.expected.b, 1e-5);
    EXPECT_NEAR(got.a, c.expected.a, 1e-5);
  }
  g.mode = GradientMode::Fixed;
  EXPECT_EQ(g.Evaluate(0.25f), Color(0, 1, 0, 0.65f));
  EXPECT_EQ(g.Evaluate(0.5f), Color(0, 1, 0, 0.f));

  EXPECT_EQ(Gradient().Evaluate(0.3f), Color::white());
  const Gradient two = Gradient::TwoColors(Color(1, 1, 1, 1), Color(0, 0, 0, 0));
  EXPECT_EQ(two.Evaluate(0.5f), Color(0.5f, 0.5f, 0.5f, 0.5f));
}

// A curve or gradient called constant must evaluate to that value at any time, wrapping included;
// one that varies anywhere must not be called constant.
TEST(ConstantValue, OnlyCurvesAndGradientsTheSameEverywhere) {
  const float inf = std::numeric_limits<float>::infinity();
  AnimationCurve looped = AnimationCurve::Constant(0.f, 1.f, 2.f);
  looped.postWrapMode = CurveWrap::PingPong;
  struct CurveCase {
    const char* what;
    AnimationCurve curve;
    bool constant;
    float value;
  };
  const CurveCase curves[] = {
      {"empty", AnimationCurve(), true, 0.f},
      {"one key", AnimationCurve({{0.3f, 5.f, 0.f, 0.f}}), true, 5.f},
      {"flat keys", AnimationCurve::Constant(0.f, 1.f, 0.75f), true, 0.75f},
      {"stepped equal keys", AnimationCurve({{0.f, 3.f, 0.f, inf}, {0.5f, 3.f, inf, 0.f}, {1.f, 3.f, 0.f, 0.f}}), true, 3.f},
      {"looped flat keys", looped, true, 2.f},
      {"equal keys that slope", AnimationCurve({{0.f, 1.f, 0.f, 2.f}, {1.f, 1.f, 0.f, 0.f}}), false, 0.f},
      {"different keys", AnimationCurve::Linear(0.f, 1.f, 1.f, 0.f), false, 0.f},
  };
  for (const CurveCase& c : curves) {
    SCOPED_TRACE(c.what);
    float v = -1.f;
    EXPECT_EQ(c.curve.ConstantValue(v), c.constant);
    if (!c.constant) continue;
    EXPECT_EQ(v, c.value);
    for (float t : {-0.5f, 0.f, 0.3f, 0.5f, 1.f, 1.7f}) EXPECT_NEAR(c.curve.Evaluate(t), c.value, 1e-6f) << t;
  }

  const Color teal(0.2f, 0.6f, 0.5f, 0.4f);
  Gradient fixed({{teal, 0.2f}, {teal, 0.9f}}, {{0.4f, 0.f}, {0.4f, 0.6f}});
  fixed.mode = GradientMode::Fixed;
  struct GradientCase {
    const char* what;
    Gradient gradient;
    bool constant;
    Color value;
  };
  const GradientCase gradients[] = {
      {"no keys", Gradient(), true, Color::white()},
      {"one colour twice", Gradient::TwoColors(teal, teal), true, teal},
      {"equal fixed keys", fixed, true, teal},
      {"colour changes", Gradient::TwoColors(teal, Color(0.2f, 0.6f, 0.6f, 0.4f)), false, {}},
      {"alpha changes", Gradient::TwoColors(teal, Color(0.2f, 0.6f, 0.5f, 0.3f)), false, {}},
      {"keys from after 0", Gradient({{teal, 0.3f}, {teal, 0.8f}}, {{0.4f, 0.5f}}), true, teal},
      // Blending -0 with 0 before the first key gives 0: the value is Evaluate(0)'s, bit for bit.
      {"keys from before 0, a channel -0 then 0",
       Gradient({{Color(-0.f, 0.6f, 0.5f), -0.5f}, {Color(0.f, 0.6f, 0.5f), 0.5f}}, {{0.4f, -0.2f}, {0.4f, 1.f}}),
       true, Color(0.f, 0.6f, 0.5f, 0.4f)},
  };
  for (const GradientCase& c : gradients) {
    SCOPED_TRACE(c.what);
    Color v;
    EXPECT_EQ(c.gradient.ConstantValue(v), c.constant);
    if (!c.constant) continue;
    EXPECT_EQ(v, c.value);
    const Color at0 = c.gradient.Evaluate(0.f);
    EXPECT_EQ(std::memcmp(&v, &at0, sizeof(Color)), 0);
    for (float t : {-1.f, 0.f, 0.25f, 0.95f, 1.f}) EXPECT_EQ(c.gradient.Evaluate(t), c.value) << t;
  }
}

// Setting in place must leave what the factories would make, whatever was there before.
TEST(CurvesSetInPlace, EqualTheFactoriesOverAnyEarlierContent) {
  struct LinearCase {
    float t0, v0, t1, v1;
  };
  const LinearCase linear[] = {{0, 1, 1, 0.5f}, {0, 2, 1, 2}, {0.5f, 1, 0.5f, 3}, {1, 4, 0, 2}};
  AnimationCurve earlier = AnimationCurve::Piecewise({{0.f, 0.f}, {0.3f, 5.f}, {0.6f, 1.f}, {1.f, 2.f}});
  earlier.preWrapMode = earlier.postWrapMode = CurveWrap::Loop;
  for (const LinearCase& c : linear) {
    SCOPED_TRACE(c.t0 + 10 * c.t1);
    AnimationCurve curve = earlier;
    curve.SetLinear(c.t0, c.v0, c.t1, c.v1);
    EXPECT_EQ(curve, AnimationCurve::Linear(c.t0, c.v0, c.t1, c.v1));
  }
  struct TwoColorCase {
    Color from, to;
  };
  const TwoColorCase colors[] = {{Color(1, 0, 0, 1), Color(0, 0, 1, 0)}, {Color(0.3f, 0.2f, 0.1f, 0.5f), Color(0.3f, 0.2f, 0.1f, 0.5f)}};
  Gradient three({{Color(1, 0, 0), 0.f}, {Color(0, 1, 0), 0.5f}, {Color(0, 0, 1), 1.f}}, {{1.f, 0.f}});
  three.mode = GradientMode::Fixed;
  for (const TwoColorCase& c : colors) {
    Gradient g = three;
    g.SetTwoColors(c.from, c.to);
    EXPECT_EQ(g, Gradient::TwoColors(c.from, c.to));
  }
  // Keys given out of order are still sorted.
  Gradient unsorted({{Color(0, 0, 1), 1.f}, {Color(1, 0, 0), 0.f}}, {{0.f, 1.f}, {1.f, 0.f}});
  EXPECT_EQ(unsorted.Evaluate(0.f), Color(1, 0, 0, 1));
  EXPECT_EQ(unsorted.Evaluate(1.f), Color(0, 0, 1, 0));
}

}  // namespace
}  // namespace orv
