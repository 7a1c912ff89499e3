/*
 * Checks the scalar helpers, the smoothing step and the noise function against fixed values, then
 * against properties that must hold over long runs. SmoothDamp keeps its state in the velocity
 * passed by reference, so the loops feed both the returned position and that velocity into the
 * next call.
 */
#include "engine/platform/math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace orv::math {
namespace {

TEST(MathHelpers, ClampLerpAndFriends) {
  struct Case {
    const char* name;
    float got, want;
  };
  // Some rows worked out: InverseLerp from 20 to 10 at 12.5 is (12.5 - 20) / (10 - 20) = 0.75, and
  // a range of no length answers 0 instead of dividing by zero. Repeat brings -0.5 up by one
  // length of 3 to 2.5. PingPong with length 2 has a period of 4, so 3 is on the way back at 1 and
  // 4.5 is on the way up again at 0.5.
  const Case cases[] = {
      {"clamp low", Clamp(-1.0f, 0.0f, 2.0f), 0.0f},
      {"clamp high", Clamp(3.0f, 0.0f, 2.0f), 2.0f},
      {"clamp inside", Clamp(1.5f, 0.0f, 2.0f), 1.5f},
      {"clamp01", Clamp01(1.5f), 1.0f},
      {"lerp", Lerp(10.0f, 20.0f, 0.25f), 12.5f},
      {"lerp clamps t", Lerp(10.0f, 20.0f, 2.0f), 20.0f},
      {"lerp clamps negative t", Lerp(10.0f, 20.0f, -1.0f), 10.0f},
      {"lerp unclamped", LerpUnclamped(10.0f, 20.0f, 2.0f), 30.0f},
      {"inverse lerp", InverseLerp(10.0f, 20.0f, 15.0f), 0.5f},
      {"inverse lerp clamps", InverseLerp(10.0f, 20.0f, 30.0f), 1.0f},
      {"inverse lerp reversed", InverseLerp(20.0f, 10.0f, 12.5f), 0.75f},
      {"inverse lerp of a point", InverseLerp(5.0f, 5.0f, 7.0f), 0.0f},
      {"move towards", MoveTowards(0.0f, 10.0f, 3.0f), 3.0f},
      {"move towards arrives", MoveTowards(9.0f, 10.0f, 3.0f), 10.0f},
      {"move towards down", MoveTowards(10.0f, 0.0f, 4.0f), 6.0f},
      {"repeat", Repeat(7.5f, 3.0f), 1.5f},
      {"repeat negative", Repeat(-0.5f, 3.0f), 2.5f},
      {"ping pong up", PingPong(1.5f, 2.0f), 1.5f},
      {"ping pong down", PingPong(3.0f, 2.0f), 1.0f},
      {"ping pong again", PingPong(4.5f, 2.0f), 0.5f},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(c.got, c.want) << c.name;
}

TEST(SmoothDamp, FirstStepsMatchTheReferenceArithmetic) {
  // Single-precision values of the classic smoothing step, worked out independently.
  float v = 0.0f;
  EXPECT_FLOAT_EQ(SmoothDamp(0.0f, 10.0f, v, 1.0f, kInfinity, 0.1f), 0.17263412f);
  EXPECT_FLOAT_EQ(v, 3.2757885f);
  float w = 0.0f;
  // The speed limit matters here: 5 times the smooth time of 0.3 lets only 1.5 of the 10 units
  // count as the distance to cover.
  EXPECT_FLOAT_EQ(SmoothDamp(0.0f, 10.0f, w, 0.3f, 5.0f, 0.02f), 0.011935711f);
  EXPECT_FLOAT_EQ(w, 1.1671093f);
}

TEST(SmoothDamp, ApproachesWithoutOvershootAndSettles) {
  struct Case {
    float from, to, smooth, max_speed, dt;
  };
  const Case cases[] = {
      {0.0f, 10.0f, 0.5f, kInfinity, 1.0f / 60},
      {10.0f, -4.0f, 0.2f, kInfinity, 1.0f / 30},
      {0.0f, 1.0f, 0.0f, kInfinity, 0.02f},  // smooth time is raised to its minimum
      {5.0f, 5.0f, 0.3f, kInfinity, 0.02f},
      {0.0f, 100.0f, 0.1f, 10.0f, 0.02f},
      {0.0f, 3.0f, 1.0f, kInfinity, 0.5f},  // a large step
  };
  for (const Case& c : cases) {
    float x = c.from, v = 0.0f;
    // The sign lets the same two checks serve both directions. For 5 to 5 they leave one allowed
    // result, exactly 5.
    const float dir = c.to >= c.from ? 1.0f : -1.0f;
    for (int i = 0; i < 2000; ++i) {
      const float next = SmoothDamp(x, c.to, v, c.smooth, c.max_speed, c.dt);
      ASSERT_TRUE(std::isfinite(next) && std::isfinite(v));
      ASSERT_GE((next - x) * dir, 0.0f) << "moved away at step " << i;
      ASSERT_LE((next - c.to) * dir, 0.0f) << "overshot at step " << i;
      if (std::isfinite(c.max_speed)) {
        // The small factor leaves room for single-precision rounding.
        ASSERT_LE(std::fabs(v), c.max_speed * 1.0001f);
      }
      x = next;
    }
    EXPECT_NEAR(x, c.to, 1e-3f) << c.from << " -> " << c.to;
    EXPECT_NEAR(v, 0.0f, 1e-2f);
  }
}

TEST(SmoothDamp, AZeroStepKeepsTheVelocityFinite) {
  // On the target with dt = 0 the overshoot guard would divide 0 by 0.
  float v = 0.0f;
  EXPECT_EQ(SmoothDamp(5.0f, 5.0f, v, 0.3f, kInfinity, 0.0f), 5.0f);
  EXPECT_EQ(v, 0.0f);
  float u = 2.0f;
  // Away from the target, a step of no time must leave the position as it was; the velocity need
  // only stay finite.
  EXPECT_EQ(SmoothDamp(1.0f, 4.0f, u, 0.3f, kInfinity, 0.0f), 1.0f);
  EXPECT_TRUE(std::isfinite(u));
  Vec2 vv{0, 0};
  const Vec2 p = SmoothDamp(Vec2{1, 1}, Vec2{1, 1}, vv, 0.3f, kInfinity, 0.0f);
  EXPECT_EQ(p, (Vec2{1, 1}));
  EXPECT_TRUE(std::isfinite(vv.x) && std::isfinite(vv.y));
}

TEST(SmoothDamp, VectorsMoveStraightAndCapTheSpeedByLength) {
  Vec2 x{0, 0}, v{0, 0};
  const Vec2 target{30, 40};
  for (int i = 0; i < 3000; ++i) {
    const Vec2 next = SmoothDamp(x, target, v, 0.25f, 20.0f, 1.0f / 60);
    // On the line from the start to the target, never past it.
    ASSERT_NEAR(next.y * 3.0f, next.x * 4.0f, 1e-2f);
    ASSERT_LE(next.x, target.x + 1e-4f);
    // The limit applies to the length of the velocity. Limiting each axis to 20 by itself would
    // allow about 28.3 and bend the path off the line.
    ASSERT_LE(std::hypot(v.x, v.y), 20.0f * 1.0001f);
    x = next;
  }
  EXPECT_NEAR(x.x, 30.0f, 1e-3f);
  EXPECT_NEAR(x.y, 40.0f, 1e-3f);
}

TEST(PerlinNoise, MatchesTheReferenceAndStaysInRange) {
  struct Case {
    float x, y, want;
  };
  // Improved noise at z = 0, rescaled by (n + 1) / 2, computed independently.
  const Case cases[] = {
      {0.5f, 0.5f, 0.375f},
      {1.3f, 2.7f, 0.57776827f},
      {-3.2f, 10.75f, 0.58988917f},
      {100.25f, -7.5f, 0.49353027f},
      {0.0f, 0.0f, 0.5f},
      {17.0f, -3.0f, 0.5f},  // every lattice point
  };
  // At lattice points the noise is 0, which the rescaling turns into (0 + 1) / 2 = 0.5.
  for (const Case& c : cases) EXPECT_FLOAT_EQ(PerlinNoise(c.x, c.y), c.want) << c.x << "," << c.y;

  float lo = 1, hi = 0, prev = PerlinNoise(0.0f, 0.37f);
  // The walk ends near x = 260, so the continuity check also crosses the point at 256 where the
  // lattice repeats.
  for (int i = 1; i < 20000; ++i) {
    const float x = i * 0.013f;
    const float n = PerlinNoise(x, 0.37f);
    ASSERT_GE(n, 0.0f);
    ASSERT_LE(n, 1.0f);
    ASSERT_LT(std::fabs(n - prev), 0.05f) << "not continuous at " << x;
    lo = std::min(lo, n);
    hi = std::max(hi, n);
    prev = n;
  }
  // Noise that stayed close to 0.5 would pass the range and continuity checks, so the walk must
  // also reach well to both sides.
  EXPECT_LT(lo, 0.25f);
  EXPECT_GT(hi, 0.75f);
  // The lattice repeats every 256 cells, and huge or odd inputs stay defined.
  EXPECT_EQ(PerlinNoise(1.25f + 256.0f, 2.75f - 512.0f), PerlinNoise(1.25f, 2.75f));
  // A float this large has no fractional part, so it gives the same 0.5 as a lattice point.
  EXPECT_EQ(PerlinNoise(3e30f, -3e30f), 0.5f);
  EXPECT_EQ(PerlinNoise(std::nanf(""), 1.0f), 0.5f);
}

}  // namespace
}  // namespace orv::math
