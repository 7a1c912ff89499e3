// The auras' timing without drawing: activation edges, flash and fade, lanes, each style's numbers
// (ring, orbit dashes and spin, scan waves, trail lanes, hull outline) and the spark allowance.
#include <gtest/gtest.h>

#include "game/skills/skill_aura_model.h"
#include "skills_fixture.h"

namespace orv::test {
namespace {

using skills::SkillAuraClock;

// Checks the numbers behind the auras without a renderer. The clock tests step one SkillAuraClock
// through activation, fade and end, and its edges, flash, pulse and strength depend on the steps
// before. The style tests mostly call plain functions with fixed inputs, while the scan waves,
// outline and spark budget keep state between calls. The orbit test needs real skills, because
// dash count and spin are read from a skill's kind and progress.
TEST(SkillAuraClockTest, EdgesFlashFadeAndPulseClock) {
  SkillAuraClock c;
  EXPECT_EQ(c.Step(false, 0, 0.1f, 1), SkillAuraClock::Edge::None) << "nothing before the skill runs";
  EXPECT_EQ(c.Step(true, 1, 0.1f, 1), SkillAuraClock::Edge::On);
  EXPECT_TRUE(c.JustActivated());
  // The activating step already spends its own time on the flash: 1 - 3 x 0.1 = 0.7.
  EXPECT_NEAR(c.FlashLevel(), 0.7f, 1e-5f) << "the flash starts at 1 and decays 3 a second";
  EXPECT_NEAR(c.WidthMul(), 1 + 1.5f * 0.7f, 1e-5f);
  c.Step(true, 1, 0.25f, 1);
  EXPECT_FALSE(c.JustActivated());
  EXPECT_EQ(c.FlashLevel(), 0) << "gone within a third of a second";
  // 0.1 + 0.25 s of active steps. The 0.1 s stepped before activation is not counted.
  EXPECT_NEAR(c.PulseT(), 0.35f, 1e-5f);
  const float pulse = 0.7f + 0.3f * std::sin(4 * c.PulseT());
  EXPECT_NEAR(c.Intensity(), pulse, 1e-5f);
  // With a frame time of zero the pulse clock stands still, so the pulse computed above still
  // applies and the fade is seen alone: 0.075 / 0.15 = 0.5.
  c.Step(true, 0.075f, 0, 1);
  EXPECT_NEAR(c.Intensity(), 0.5f * pulse, 1e-5f) << "half faded halfway through the last 15 %";
  c.Step(true, 0, 0, 1);
  EXPECT_EQ(c.Intensity(), 0) << "faded out before the end";
  EXPECT_EQ(c.Step(false, 0, 0.1f, 1), SkillAuraClock::Edge::Off);
  EXPECT_EQ(c.Step(false, 0, 0.1f, 1), SkillAuraClock::Edge::None);
  c.Step(true, 1, 0.1f, 1);
  // 0.35 + 0.1: neither of the two inactive steps moved the clock, and the new activation did not
  // reset it.
  EXPECT_NEAR(c.PulseT(), 0.45f, 1e-5f) << "the pulse clock carries on at the next activation";
  c.Flash();
  c.Step(true, 1, 0, 1);
  EXPECT_EQ(c.Intensity(), 1) << "a flash lifts the strength up to its limit";
}

TEST(SkillAuraClockTest, LanesStackRingsAsConcentricCircles) {
  // Each lane adds 0.1 to the look's radius. Lane 4 would reach 1.0 but stops at 0.9, a look of
  // 0.02 is raised to 0.1, and a negative lane counts as lane 0.
  const struct {
    float look;
    int lane;
    float radius;
  } cases[] = {{0.6f, 0, 0.6f}, {0.6f, 1, 0.7f}, {0.6f, 2, 0.8f}, {0.6f, 4, 0.9f}, {0.02f, 0, 0.1f}, {0.6f, -2, 0.6f}};
  for (const auto& c : cases) EXPECT_NEAR(SkillAuraClock::Radius(c.look, c.lane), c.radius, 1e-5f) << c.lane;
}

TEST(SkillAuraStylesTest, RingClearsTheHullAndGlowsSofter) {
  // 1.05 x 0.3 is 0.315, well inside the look's 0.6, so the look's radius wins.
  const auto small_hull = skills::AuraRing::At(0.6f, 0.3f, 0, 1, 1, 0);
  EXPECT_NEAR(small_hull.radius, 0.6f, 1e-5f);
  EXPECT_NEAR(small_hull.strength, 0.75f, 1e-5f);
  const auto big_hull = skills::AuraRing::At(0.6f, 1.0f, 0, 1, 1, 0);
  EXPECT_NEAR(big_hull.radius, 1.05f, 1e-5f) << "a hull larger than the radius: 1.05 x the hull";
  EXPECT_NEAR(skills::AuraRing::At(0.6f, 0.3f, 0, 0.075f, 1, 0).strength, 0.375f, 1e-5f) << "fades with the skill";
  EXPECT_EQ(skills::AuraRing::At(0.6f, 0.3f, 0, 1, 1, 1).strength, 1) << "a flash lifts it to the limit";
}

// Gives the orbit test its own suite name. GoogleTest does not allow TEST and TEST_F to share a
// suite, and SkillAuraStylesTest is used with TEST.
class SkillAuraOrbitTest : public SkillsTest {};

TEST_F(SkillAuraOrbitTest, DashesTellProgressAndTheBank) {
  auto stacking = Make(SkillKind::StackingDamage);
  // A view into the skill that stacking owns, so that the loop can set its threshold and block
  // count for each row.
  auto* st = static_cast<skills::StackingDamageSkill*>(stacking.get());
  auto bank = Make(SkillKind::CapitalYield);
  auto override_skill = Make(SkillKind::SystemicOverride);
  auto plain = Make(SkillKind::BaseDamage);
  // Stacking shows 3 dashes plus one for each full threshold mined, 25 / 25 giving 4, with a limit
  // of 12; a zero threshold must not be divided by. The bank adds a dash and 10 degrees a second
  // for each power of ten: 2,500,000 has six, so 3 + 6 = 9 dashes and 50 + 60 = 110.
  const struct {
    const char* name;
    const ShipSkill* skill;
    std::int32_t threshold, mined;
    double credits;
    int dashes;
    float spin;
  } cases[] = {
      {"stacking at activation", stacking.get(), 25, 0, 0, 3, 45},
      {"stacking after one stack", stacking.get(), 25, 25, 0, 4, 45},
      {"stacking never past twelve", stacking.get(), 25, 5000, 0, 12, 45},
      {"stacking without a threshold", stacking.get(), 0, 90, 0, 3, 45},
      {"bank of 2,500,000", bank.get(), 0, 0, 2.5e6, 9, 110},
      {"bank of 9", bank.get(), 0, 0, 9, 3, 50},
      {"bank past 10^9 stops at nine chunks", bank.get(), 0, 0, 1e30, 12, 140},
      {"override", override_skill.get(), 0, 0, 0, 6, 100},
      {"any other", plain.get(), 0, 0, 1e6, 5, 45},
  };
  for (const auto& c : cases) {
    st->BlockThreshold = c.threshold;
    st->BlocksMinedThisActivation = c.mined;
    EXPECT_EQ(skills::AuraMoteCount(*c.skill, c.credits), c.dashes) << c.name;
    EXPECT_FLOAT_EQ(skills::AuraSpinDegPerSec(*c.skill, c.credits), c.spin) << c.name;
  }
  // Dash 1 of 4 sits a quarter turn round, at the top of a circle of radius 0.5. Its ends
  // therefore differ in x and share y.
  const auto ends = skills::AuraMote(1, 4, 0.5f);
  EXPECT_NEAR(ends[0].x, 0.03f, 1e-5f) << "a dash tangent to the circle at 90 degrees";
  EXPECT_NEAR(ends[1].x, -0.03f, 1e-5f);
  EXPECT_NEAR(ends[0].y, 0.5f, 1e-5f);
}

TEST(SkillAuraStylesTest, ScanWavesStartEachSecondAndGrowFastThenSlow) {
  skills::AuraScanWaves w;
  const float dt = 0.05f;
  int most = 0;
  float t = 0;
  for (int i = 0; i < 120; ++i) {
    w.Step(dt);
    t += dt;
    // The limit is just under 1 because t is a sum of rounded steps and the step that lands on one
    // second may fall on either side.
    if (t < 0.999f) {
      EXPECT_EQ(w.Alive(), 0) << "the first wave waits a second";
    }
    most = std::max(most, w.Alive());
  }
  // A wave born at 1 s lives until 2.4 s and overlaps the one born at 2 s, but is gone before the
  // one at 3 s.
  EXPECT_EQ(most, 2) << "each lives 1.4 s, one a second: at most two seen at once";
  // An age of 0.7 is half of the 1.4 s life. Eased out, that gives 1 - 0.5 x 0.5 = 0.75 of the
  // full radius, while alpha has fallen evenly to a half.
  skills::AuraScanWaves::Pulse p{0.7f, true};
  EXPECT_NEAR(p.Radius(), 0.75f * 2.6f, 1e-5f);
  EXPECT_NEAR(p.Alpha(), 0.5f, 1e-5f);
  w.Reset();
  EXPECT_EQ(w.Alive(), 0) << "every activation starts from nothing";
}

TEST(SkillAuraStylesTest, TrailLanesSitBehindTheHullAndTheHeadingEases) {
  const Vec2 ext{0.22f, 0.3f};
  // Lanes 0 to 2 sit at minus half, zero and plus half of the half-width 0.22. Lanes 3 and 4 fill
  // the gaps at a quarter of it, so extra trails do not land on earlier ones.
  const struct {
    int lane;
    float x, y;
  } cases[] = {{0, -0.11f, -0.27f}, {1, 0, -0.27f}, {2, 0.11f, -0.27f}, {3, -0.055f, -0.27f}, {4, 0.055f, -0.27f}};
  for (const auto& c : cases) {
    // Heading up: 0.9 half-heights below the ship, the lanes spread across the hull's width.
    const Vec3 p = skills::AuraTrailPoint({0, 0, 2}, {0, -1}, ext, c.lane);
    EXPECT_NEAR(p.x, c.x, 1e-5f) << c.lane;
    EXPECT_NEAR(p.y, c.y, 1e-5f) << c.lane;
    EXPECT_EQ(p.z, 2);
  }
  // The vector points backwards, away from the heading, so {0, -1} belongs to a ship flying up.
  Vec2 b{0, -1};
  for (int i = 0; i < 60; ++i) b = skills::AuraEaseTrailBack(b, {1, 0}, 1 / 60.0f);
  EXPECT_GT(b.x, 0.99f) << "turned within a second";
  EXPECT_NEAR(b.x * b.x + b.y * b.y, 1, 1e-4f) << "kept a unit vector";
  // At an easing rate of 7 this time gives a blend of exactly one half. Halfway between two
  // opposite vectors is the zero vector, which cannot be normalised.
  const Vec2 flipped = skills::AuraEaseTrailBack({0, -1}, {0, 1}, std::log(2.0f) / 7);
  EXPECT_NEAR(flipped.y, 1, 1e-5f) << "a heading that cancels out takes the target";
}

TEST(SkillAuraStylesTest, HullOutlineFallsBackToTheBoundsAndPointsOutward) {
  skills::AuraOutline o;
  o.Set({}, {0, 0}, {0.5f, 0.25f});
  EXPECT_NEAR(o.Perimeter(), 3, 1e-5f) << "no shape: the bounds' rectangle";
  // Distance starts at the lower left corner and runs counter-clockwise. 1.25 is the whole bottom
  // edge of 1 plus 0.25 up the right side; -0.25 wraps to 2.75, which lies on the left edge.
  const struct {
    float d, x, y, ox, oy;
  } cases[] = {
      {0.5f, 0, -0.25f, 0, -1},   // along the bottom edge
      {1.25f, 0.5f, 0, 1, 0},     // up the right edge
      {-0.25f, -0.5f, 0, -1, 0},  // wrapped back onto the left edge
      {3.5f, 0, -0.25f, 0, -1},   // wrapped past one round
  };
  for (const auto& c : cases) {
    const auto s = o.At(c.d);
    EXPECT_NEAR(s.position.x, c.x, 1e-5f) << c.d;
    EXPECT_NEAR(s.position.y, c.y, 1e-5f) << c.d;
    EXPECT_NEAR(s.outward.x, c.ox, 1e-5f) << c.d;
    EXPECT_NEAR(s.outward.y, c.oy, 1e-5f) << c.d;
  }
  // These points run clockwise, the reverse of the rectangle above, so a normal taken from a fixed
  // side of the edge would point inward here.
  const Vec2 tri[] = {{0, 1}, {1, -1}, {-1, -1}};
  o.Set(tri, {0, 0}, {1, 1});
  EXPECT_GT(o.At(0.2f).outward.x, 0) << "a clockwise shape's normals still point away from its centre";
}

TEST(SkillAuraStylesTest, SparkAllowanceFillsWithStrengthUpToItsCap) {
  skills::AuraSparkBudget b;
  // Counts the failed fills. 16 / 60 is about 0.267 a frame, so three frames reach 0.8 and the
  // fourth passes 1.
  int frames = 0;
  while (!b.Fill(1 / 60.0f, 16, 1, 4)) ++frames;
  EXPECT_EQ(frames, 3) << "16 a second: the first spark on the fourth frame";
  skills::AuraSparkBudget weak;
  EXPECT_FALSE(weak.Fill(1 / 60.0f, 16, 0, 4)) << "no strength, no sparks";
  skills::AuraSparkBudget full;
  // Ten seconds would earn 160 sparks. The cap keeps a long frame from releasing them in one
  // burst, and Fill itself does not take any out of the value.
  full.Fill(10, 16, 1, 4);
  EXPECT_EQ(full.value, 4) << "capped";
  // Chunks count powers of ten, not digits: 999 has two and 1000 has three. A negative bank reads
  // as none.
  EXPECT_EQ(skills::AuraBankChunks(999, 9), 2);
  EXPECT_EQ(skills::AuraBankChunks(1000, 9), 3);
  EXPECT_EQ(skills::AuraBankChunks(-5, 9), 0);
}

}  // namespace
}  // namespace orv::test
