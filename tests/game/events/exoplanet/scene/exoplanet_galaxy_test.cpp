// The galaxy's spiral arm, the seat hashes and the seeded scatter of field stars and far galaxies.
#include "game/events/exoplanet/scene/exoplanet_galaxy.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace orv::events {
namespace {

constexpr double kPi = std::numbers::pi;

// The default configuration with one edit applied. The edit is a plain function pointer, so a
// lambda passed here can't capture locals of the test.
ExoplanetEventConfig With(void (*edit)(ExoplanetEventConfigData&)) {
  ExoplanetEventConfigData d;
  edit(d);
  return ExoplanetEventConfig(d);
}

double Dist(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }

TEST(ExoplanetGalaxyTest, DefaultArmWindsThroughAHundredSlots) {
  const ExoplanetEventConfig c;
  // The radius grows by the same amount per slot: the spacing of 38 times the sine of the arm's
  // pitch, about 8 degrees, gives 5.2886. From the inner 150, slot 99 is then at 150 + 99 * 5.2886
  // = 673.57.
  EXPECT_NEAR(ExoplanetGalaxy::Radius(c, 1) - ExoplanetGalaxy::Radius(c, 0), 5.2886, 1e-4);
  EXPECT_NEAR(ExoplanetGalaxy::Radius(c, 99), 673.57, 0.01);
  // On a spiral of constant pitch the angle is ln(radius / inner) / tan(pitch): ln(673.57 / 150) /
  // tan(8°) is about 10.69 radians, or 1.70 turns.
  const double turns = ExoplanetGalaxy::Angle(c, ExoplanetGalaxy::Radius(c, 99)) / (2 * kPi);
  EXPECT_NEAR(turns, 1.70, 0.005);
  // A point's radius is the arm's radius at its slot.
  const Vec2 p = ExoplanetGalaxy::SlotPoint(c, 42.5);
  EXPECT_NEAR(std::hypot(p.x, p.y), ExoplanetGalaxy::Radius(c, 42.5), 1e-3);
}

TEST(ExoplanetGalaxyTest, PlacementPutsRanksOneSpacingApartOutwards) {
  const ExoplanetEventConfig c;
  const double d = ExoplanetGalaxy::Spacing(c);
  // A single member skips the neighbour loop and checks only the first place and the outer radius.
  for (const std::int32_t members : {1, 2, 37, 100}) {
    SCOPED_TRACE(members);
    const std::vector<Vec2> at = ExoplanetGalaxy::Placement(c, members);
    ASSERT_EQ(at.size(), static_cast<std::size_t>(members));
    // Rank 1 at the arm's inner end, at angle 0.
    EXPECT_NEAR(at[0].x, 150, 1e-3);
    EXPECT_NEAR(at[0].y, 0, 1e-3);
    for (std::size_t i = 1; i < at.size(); ++i) {
      // Chords of a gentle spiral: a hair under the arc length between slots.
      EXPECT_GT(Dist(at[i], at[i - 1]), 0.99 * d);
      EXPECT_LE(Dist(at[i], at[i - 1]), d + 1e-3);
      EXPECT_GT(std::hypot(at[i].x, at[i].y), std::hypot(at[i - 1].x, at[i - 1].y));
    }
    // Every system lies inside the galaxy's outer radius.
    const double outer = ExoplanetGalaxy::Outer(c, members);
    for (const Vec2& p : at) EXPECT_LE(std::hypot(p.x, p.y), outer + 1e-3);
  }
}

// The outer slot is members - 1 but at least 1. Without that floor a lone system would have an
// outer radius equal to the inner one, leaving the arm no width.
TEST(ExoplanetGalaxyTest, OuterOfTinyBucketsIsSlotOne) {
  const ExoplanetEventConfig c;
  EXPECT_DOUBLE_EQ(ExoplanetGalaxy::Outer(c, 1), ExoplanetGalaxy::Radius(c, 1));
  EXPECT_DOUBLE_EQ(ExoplanetGalaxy::Outer(c, 2), ExoplanetGalaxy::Radius(c, 1));
  EXPECT_DOUBLE_EQ(ExoplanetGalaxy::Outer(c, 37), ExoplanetGalaxy::Radius(c, 36));
}

// Pitch is held to 3..40 degrees: 2 is raised to 3, 45 is lowered to 40, and 3 and 12 pass
// unchanged. The configuration is in degrees, while Pitch returns radians.
TEST(ExoplanetGalaxyTest, ConfigurationIsClamped) {
  struct Case {
    float pitch;
    double degrees;
  } cases[] = {{2, 3}, {3, 3}, {45, 40}, {12, 12}};
  for (const Case& k : cases) {
    ExoplanetEventConfigData d;
    d.ArmPitchDegrees = k.pitch;
    EXPECT_NEAR(ExoplanetGalaxy::Pitch(ExoplanetEventConfig(d)), k.degrees * kPi / 180, 1e-9) << k.pitch;
  }
  const ExoplanetEventConfig small = With([](ExoplanetEventConfigData& d) {
    d.ArmInnerRadius = 4;
    d.SlotSpacing = 0.5f;
  });
  // The inner radius has a floor of 10 and the spacing a floor of 1, so 4 and 0.5 are both raised.
  EXPECT_DOUBLE_EQ(ExoplanetGalaxy::Inner(small), 10);
  EXPECT_DOUBLE_EQ(ExoplanetGalaxy::Spacing(small), 1);
}

// Below slot 0 the arm leaves the spiral and runs back along the tangent at slot 0, one spacing
// per slot. Radius stays at the inner value there, so it no longer equals the point's distance
// from the centre: slot -1 lies about 149.5 out, not 150.
TEST(ExoplanetGalaxyTest, NegativeSlotsContinueTheArmStraight) {
  const ExoplanetEventConfig c;
  EXPECT_DOUBLE_EQ(ExoplanetGalaxy::Radius(c, -3), ExoplanetGalaxy::Inner(c));
  const Vec2 p0 = ExoplanetGalaxy::SlotPoint(c, 0), pm = ExoplanetGalaxy::SlotPoint(c, -1);
  const Vec2 t = ExoplanetGalaxy::SlotTangent(c, 0);
  EXPECT_NEAR(Dist(p0, pm), 38, 1e-3);
  EXPECT_NEAR(pm.x, p0.x - 38 * t.x, 1e-3);
  EXPECT_NEAR(pm.y, p0.y - 38 * t.y, 1e-3);
}

TEST(ExoplanetGalaxyTest, NormalPointsAwayFromTheCentre) {
  const ExoplanetEventConfig c;
  for (const double s : {-2.0, 0.0, 10.0, 63.5, 99.0}) {
    const Vec2 n = ExoplanetGalaxy::SlotNormal(c, s), t = ExoplanetGalaxy::SlotTangent(c, s);
    // The straight part has the direction of slot 0, so negative slots are measured against slot
    // 0's point.
    const Vec2 p = ExoplanetGalaxy::SlotPoint(c, std::max(s, 0.0));
    EXPECT_GE(n.x * p.x + n.y * p.y, 0) << s;
    EXPECT_NEAR(n.x * t.x + n.y * t.y, 0, 1e-5) << s;
    EXPECT_NEAR(std::hypot(t.x, t.y), 1, 1e-5) << s;
  }
}

TEST(ExoplanetGalaxyTest, SeatHashesGiveTheStarLook) {
  ExoplanetEventConfigData d;
  d.StarColors.assign(7, {0, 0, 0, 1});
  // The red channel carries the colour's index, 0 to 0.6 in steps of 0.1, so the red read back
  // tells which entry a seat picked.
  for (int i = 0; i < 7; ++i) d.StarColors[static_cast<std::size_t>(i)][0] = static_cast<float>(i) / 10;  // colours are bounded to 0..1
  const ExoplanetEventConfig c(d);
  struct Case {
    std::int32_t seat;
    int colour;
    float scale, spikes;
  } cases[] = {{0, 2, 1.050443f, 1}, {1, 4, 0.844328f, 0.4f}, {2, 6, 0.947229f, 0.4f}, {-1, 0, 0.975988f, 0.4f}};
  // Seat -1, the value for no seat, must give a valid look too: its hash may not turn into a
  // negative index.
  for (const Case& k : cases) {
    SCOPED_TRACE(k.seat);
    EXPECT_FLOAT_EQ(ExoplanetGalaxy::StarColor(c, k.seat).r, static_cast<float>(k.colour) / 10);
    EXPECT_NEAR(ExoplanetGalaxy::StarScale(k.seat), k.scale, 1e-6);
    EXPECT_FLOAT_EQ(ExoplanetGalaxy::StarSpikes(k.seat), k.spikes);
  }
  d.StarColors.clear();
  // With an empty list there is nothing to index, so a fixed pale blue is returned.
  const Color none = ExoplanetGalaxy::StarColor(ExoplanetEventConfig(d), 5);
  EXPECT_FLOAT_EQ(none.r, 0.9f);
  EXPECT_FLOAT_EQ(none.g, 0.93f);
  EXPECT_FLOAT_EQ(none.b, 1);
}

// The scatter is seeded, so two calls are compared for exact equality and not within a tolerance.
TEST(ExoplanetGalaxyTest, FieldStarsAreRepeatableAndThinOutBeyondTheArm) {
  const ExoplanetEventConfig c;
  std::vector<Vec2> a, b;
  std::vector<Color> ca, cb;
  ExoplanetGalaxy::FieldStars(c, 100, a, ca);
  ExoplanetGalaxy::FieldStars(c, 100, b, cb);
  ASSERT_EQ(a.size(), 1800u);
  ASSERT_EQ(ca.size(), a.size());
  for (std::size_t i = 0; i < a.size(); ++i) {
    ASSERT_EQ(a[i].x, b[i].x);
    ASSERT_EQ(a[i].y, b[i].y);
    ASSERT_EQ(ca[i].a, cb[i].a);
    ASSERT_GT(ca[i].a, 0);
    ASSERT_LE(ca[i].a, 1);
  }
  // Stars thin out between 0.86 and 1.12 of the outer radius: hardly any lie far beyond it.
  const double R = ExoplanetGalaxy::Outer(c, 100) + c.SystemRadius();
  int beyond = 0;
  // Each comparison adds 0 or 1. Under 40 of the 1800 stars, about 2%, may lie past 1.3 times the
  // radius.
  for (const Vec2& p : a) beyond += std::hypot(p.x, p.y) > 1.3 * R;
  EXPECT_LT(beyond, 40);

  const ExoplanetEventConfig none = With([](ExoplanetEventConfigData& d) { d.FieldStars = 0; });
  // Leftover entries show that both lists are cleared even when no stars are asked for.
  a.push_back({1, 1});
  ca.push_back({});
  ExoplanetGalaxy::FieldStars(none, 100, a, ca);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(ca.empty());
}

// The kept field stars are those of the bucket and arm asked last: a galaxy asked in turn with
// another bucket size or another arm is drawn again, never read from the other's.
TEST(ExoplanetGalaxyTest, KeptFieldStarsFollowTheBucketAndTheArm) {
  const ExoplanetEventConfig c;
  const ExoplanetEventConfig wide = With([](ExoplanetEventConfigData& d) { d.SlotSpacing *= 2; });
  struct Case {
    const ExoplanetEventConfig* config;
    std::int32_t bucket;
  };
  // The order matters: first only the bucket changes, then only the arm, then both, and the last
  // call repeats the one before to check a set that can be reused.
  for (const Case& k : {Case{&c, 100}, Case{&c, 40}, Case{&wide, 40}, Case{&c, 100}, Case{&c, 100}}) {
    std::vector<Vec2> fresh;
    std::vector<Color> colors;
    ExoplanetGalaxy::FieldStars(*k.config, k.bucket, fresh, colors);
    const ExoplanetGalaxy::FieldStarSet& kept = ExoplanetGalaxy::FieldStarsOf(*k.config, k.bucket);
    ASSERT_EQ(kept.positions.size(), fresh.size()) << k.bucket;
    ASSERT_EQ(kept.colors.size(), colors.size());
    for (std::size_t i = 0; i < fresh.size(); ++i) {
      ASSERT_EQ(kept.positions[i].x, fresh[i].x) << k.bucket << " star " << i;
      ASSERT_EQ(kept.positions[i].y, fresh[i].y) << k.bucket << " star " << i;
      ASSERT_EQ(kept.colors[i].a, colors[i].a);
    }
  }
}

TEST(ExoplanetGalaxyTest, FarGalaxiesAreCappedAndLieOnTheirRing) {
  struct Case {
    std::int32_t asked;
    std::size_t made;
  } cases[] = {{20, 12}, {9, 9}, {0, 0}, {-3, 0}};
  for (const Case& k : cases) {
    ExoplanetEventConfigData d;
    d.FarGalaxies = k.asked;
    // The list starts with one entry, so the cases that make no galaxies also show that old
    // content is dropped. Asking for 20 is cut to 12, and a negative count makes none.
    std::vector<Vec4> out{{1, 2, 3, 4}};
    ExoplanetGalaxy::FarGalaxies(ExoplanetEventConfig(d), 700, out);
    ASSERT_EQ(out.size(), k.made) << k.asked;
    for (const Vec4& g : out) {
      // The ring is squeezed to 0.55 in x and stretched to 1.25 in y; dividing that out gives the
      // distance before the stretch, which lies between 1470 and 3150 for a radius of 700.
      const double dist = std::hypot(g.x / 0.55, g.y / 1.25);
      EXPECT_GE(dist, 2.1 * 700 - 1e-2);
      EXPECT_LE(dist, 4.5 * 700 + 1e-2);
      EXPECT_GE(g.z, 0.22f * 700 - 1e-2f);
      EXPECT_LT(g.z, 0.5f * 700);
    }
  }
}

}  // namespace
}  // namespace orv::events
