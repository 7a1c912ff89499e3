// Ease values at chosen points, the in/out symmetry, overshoot and clamping.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/ease.h"
#include "engine/anim/tween.h"

namespace orv::anim {
namespace {

TEST(Ease, ValuesAtPoints) {
  struct Case {
    Ease ease;
    float t;
    float value;
  } cases[] = {
      {Ease::Linear, 0.25f, 0.25f},       {Ease::InQuad, 0.5f, 0.25f},        {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},   {Ease::InOutQuad, 0.75f, 0.875f},   {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},     {Ease::InOutCubic, 0.25f, 0.0625f}, {Ease::InOutCubic, 0.75f, 0.9375f},
      {Ease::InSine, 0.5f, 0.29289322f},  {Ease::OutSine, 0.5f, 0.70710677f}, {Ease::InOutSine, 0.25f, 0.14644662f},
      {Ease::InOutSine, 0.5f, 0.5f},      {Ease::OutBack, 0.5f, 1.0876975f},  {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBounce, 1 / 2.75f, 1.0f}, {Ease::OutExpo, 0.5f, 0.96875f},    {Ease::InOutQuart, 0.5f, 0.5f},
  };
  // Some rows worked out: OutExpo at 0.5 is 1 - 2^-5 = 0.96875; OutBounce at 1 / 2.75 is where its
  // first arc, 7.5625 * t * t, touches 1; InBack at 0.5 is 1 minus OutBack's 1.0876975.
  for (const auto& c : cases) {
    EXPECT_NEAR(Evaluate(c.ease, c.t), c.value, 1e-5f) << static_cast<int>(c.ease) << " @" << c.t;
  }
}

TEST(Ease, EndsAndClampingAndSymmetry) {
  const Ease all[] = {Ease::Linear,     Ease::InQuad,   Ease::OutQuad,   Ease::InOutQuad,   Ease::InCubic,
                      Ease::OutCubic,   Ease::InOutCubic, Ease::InQuart, Ease::OutQuart,    Ease::InOutQuart,
                      Ease::InSine,     Ease::OutSine,  Ease::InOutSine, Ease::InExpo,      Ease::OutExpo,
                      Ease::InOutExpo,  Ease::InCirc,   Ease::OutCirc,   Ease::InOutCirc,   Ease::InBack,
                      Ease::OutBack,    Ease::InOutBack, Ease::InElastic, Ease::OutElastic, Ease::InOutElastic,
                      Ease::InBounce,   Ease::OutBounce, Ease::InOutBounce};
  for (Ease e : all) {
    // The ends are compared exactly, because a tween must land on its target. A bare formula can
    // miss it: 1 - 2^(-10t) gives about 0.999 at t = 1.
    EXPECT_EQ(Evaluate(e, 0.0f), 0.0f) << static_cast<int>(e);
    EXPECT_EQ(Evaluate(e, 1.0f), 1.0f) << static_cast<int>(e);
    EXPECT_EQ(Evaluate(e, -3.0f), 0.0f) << static_cast<int>(e);
    EXPECT_EQ(Evaluate(e, 7.0f), 1.0f) << static_cast<int>(e);
    // NaN fails every ordered comparison, so a clamp made only of t < 0 and t > 1 would let it
    // through; it has to come out as the start value.
    EXPECT_EQ(Evaluate(e, std::nanf("")), 0.0f) << static_cast<int>(e);
  }
  // Out eases mirror their in eases: out(t) = 1 - in(1 - t).
  const std::pair<Ease, Ease> pairs[] = {{Ease::InQuad, Ease::OutQuad},   {Ease::InCubic, Ease::OutCubic},
                                         {Ease::InSine, Ease::OutSine},   {Ease::InBack, Ease::OutBack},
                                         {Ease::InCirc, Ease::OutCirc},   {Ease::InBounce, Ease::OutBounce},
                                         {Ease::InQuart, Ease::OutQuart}};
  for (const auto& [in, out] : pairs) {
    // Samples run from 0.05 to about 0.95, inside the ends checked above. For example, InQuad at
    // 0.25 is 0.0625, so OutQuad at 0.75 must be 0.9375.
    for (float t = 0.05f; t < 1.0f; t += 0.1f) {
      EXPECT_NEAR(Evaluate(out, t), 1.0f - Evaluate(in, 1.0f - t), 1e-5f) << static_cast<int>(out) << " @" << t;
    }
  }
}

TEST(Ease, OutBackOvershoot) {
  auto peak = [](float overshoot) {
    float m = 0;
    // Scans 999 inner points for the highest value; the true peak can fall between two of them,
    // hence the tolerance below.
    for (int i = 1; i < 1000; ++i) m = std::max(m, Evaluate(Ease::OutBack, i / 1000.0f, overshoot));
    return m;
  };
  EXPECT_NEAR(peak(kDefaultOvershoot), 1.1f, 0.002f);  // the default overshoots by about a tenth
  EXPECT_GT(peak(3.0f), peak(kDefaultOvershoot));
  EXPECT_NEAR(peak(0.0f), 1.0f, 1e-5f);  // no overshoot: it never passes the end
  // With u = t - 1 the curve is 1 + (s + 1)u^3 + s * u^2; at s = 0 that leaves 1 + u^3, which is
  // OutCubic, 0.875 here.
  EXPECT_NEAR(Evaluate(Ease::OutBack, 0.5f, 0.0f), Evaluate(Ease::OutCubic, 0.5f), 1e-6f);
}

// The expected values fit sin(pi * vibrato * u) * (1 - u), with the negative swings scaled by
// elasticity. At u = 0.375 and vibrato 4 the sine is -1, so elasticity 0.5 gives -0.625 * 0.5 =
// -0.3125, and elasticity 0 removes the backswing.
TEST(Ease, PunchShape) {
  struct Case {
    float u;
    int vibrato;
    float elasticity;
    float value;
  } cases[] = {
      {0.0f, 4, 0.5f, 0.0f},       {1.0f, 4, 0.5f, 0.0f},      {0.125f, 4, 0.5f, 0.875f},
      {0.375f, 4, 0.5f, -0.3125f}, {0.375f, 4, 0.0f, 0.0f},    {0.375f, 4, 1.0f, -0.625f},
      {0.5f, 1, 1.0f, 0.5f},       {0.25f, 0, 1.0f, 0.53033f},  // vibrato 0 swings once
  };
  for (const auto& c : cases) {
    EXPECT_NEAR(PunchShape(c.u, c.vibrato, c.elasticity), c.value, 1e-4f) << c.u << " " << c.vibrato;
  }
}

}  // namespace
}  // namespace orv::anim
