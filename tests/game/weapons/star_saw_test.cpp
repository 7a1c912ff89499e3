// The rotating star's embedding, grinding and frozen cooldown, and the orbiting saw's blades.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::AttackOrigin;
using weapons::OrbitingSawAttack;
using weapons::RotatingAoeAttack;

// Cases drive a weapon in one of two ways. Calling Fire directly skips the cooldown, and setting
// ship.AttackSpeed to 0 afterwards keeps later ticks from adding a shot. Placing the muzzle and
// calling Tick lets the cooldown itself release the shot.
class StarSawTest : public WeaponsTest {
 protected:
  // Takes fractional cell coordinates, so {15.5, 0.5} is the centre of cell (15, 0). The direction
  // stays zero and the default range reaches across any grid used here.
  AttackOrigin At(Vec2 cell, float range = 1000) const { return {World(cell), {}, range}; }
};

// The star spawns at least two arms, and the estimate counts the arms it spawns, so the damage
// per cell falls as the arms that deal it grow in number.
TEST_F(StarSawTest, StarArmsAndEstimateAgree) {
  // arm_count is the configured value, arms the number that must be spawned: -3, 0 and 1 are all
  // raised to 2.
  struct Case {
    int arm_count;
    int arms;
  };
  MakeFullGrid(30, 1e12);
  for (const Case c : {Case{-3, 2}, Case{0, 2}, Case{1, 2}, Case{2, 2}, Case{6, 6}}) {
    RotatingAoeAttack star;
    star.ArmCount = c.arm_count;
    star.ArmLengthCells = 4;
    star.Fire(At({15.5f, 2.5f}), 0, ship, frame, nullptr);
    ASSERT_TRUE(star.Star()) << c.arm_count;
    EXPECT_EQ(star.Star()->Arms.size(), static_cast<std::size_t>(c.arms));
    const float s = star.RefShotsPerSecond();
    // The cooldown stands still while a star lives, so one cycle is Duration plus a full period
    // 1/s. With a 1 s star and 2 shots per second the star is out for 1/1.5, or two thirds, of the
    // time.
    const float alive = star.Tuning.Duration / (star.Tuning.Duration + 1 / s);
    // The 4 is ArmLengthCells. A configured count of -3 must therefore estimate alive * 2 * 4, not
    // a negative or zero figure.
    EXPECT_FLOAT_EQ(star.ComputeEffectiveTargetsPerSecond(), alive * static_cast<float>(c.arms) * 4) << c.arm_count;
  }
}

// The anchor moves up to EmbedDepthCells along the aim towards the planet centre and the arms
// grind the weapon's damage per second of contact.
TEST_F(StarSawTest, StarEmbedsAndGrindsPerSecond) {
  MakeFullGrid(30, 1e12);
  RotatingAoeAttack star;
  star.Tuning.EmbedDepthCells = 3;
  star.ArmCount = 2;
  star.ArmLengthCells = 2;
  star.Tuning.RotateDegPerSec = 0;
  star.Fire(At({15.5f, 0.5f}), 0, ship, frame, nullptr);
  ASSERT_TRUE(star.Star());
  // The aim enters at (15, 0) and the planet centre lies straight up the column, so three cells of
  // embedding end at (15, 3).
  EXPECT_EQ(star.Star()->Anchor, (run::Cell{15, 3}));
  ship.AttackSpeed = 0;
  star.Tick(0.5f, ship, frame, nullptr);
  // Arms at 0 and 180 degrees: the anchor is under both, the cells beside it under one.
  const double d = star.Damage();
  // Damage() is per second here: two arms for 0.5 s make one full d at the anchor, while the cells
  // under a single arm lose half of it.
  EXPECT_NEAR(Lost(15, 3), 2 * d * 0.5, 1e-6 * d);
  EXPECT_NEAR(Lost(17, 3), d * 0.5, 1e-6 * d);
  EXPECT_NEAR(Lost(13, 3), d * 0.5, 1e-6 * d);
  EXPECT_EQ(Lost(15, 4), 0);
  star.Tick(0, ship, frame, nullptr);
  EXPECT_NEAR(Lost(17, 3), d * 0.5, 1e-6 * d) << "a zero frame grinds nothing";
  star.TickVisuals(0);
  EXPECT_EQ(star.SpawnPoints().size(), 2u) << "the arm tips";
  EXPECT_TRUE(star.Star()->Arms[0].Cutting);
}

TEST_F(StarSawTest, StarFreezesTheCooldownAndRestartsItInFull) {
  MakeFullGrid(30, 1e12);
  RotatingAoeAttack star;
  star.Tuning.Duration = 1;
  PlaceMuzzle({15.5f, 0.5f});
  ship.AttackSpeed = 2;  // period 0.5 s
  star.Tick(0.01f, ship, frame, nullptr);
  ASSERT_TRUE(star.HasLiveAction());
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(star.CooldownProgress01(), 1);
  // 0.125 is exact in binary, so these seven ticks add up to exactly 0.875 s, short of the star's
  // 1 s.
  for (int i = 0; i < 7; ++i) star.Tick(0.125f, ship, frame, nullptr);
  EXPECT_TRUE(star.HasLiveAction());
  star.Tick(0.125f, ship, frame, nullptr);  // the star ends at 1 s
  EXPECT_FALSE(star.HasLiveAction());
  // The tick that ends the star also counts towards the new period: 0.5 - 0.125 = 0.375, which the
  // next three ticks use up.
  EXPECT_FLOAT_EQ(star.CooldownRemaining(), 0.375f) << "a full period from the tick that saw the end";
  for (int i = 0; i < 2; ++i) star.Tick(0.125f, ship, frame, nullptr);
  EXPECT_FALSE(star.HasLiveAction());
  star.Tick(0.125f, ship, frame, nullptr);
  EXPECT_TRUE(star.HasLiveAction());
  EXPECT_EQ(sounds, 2);
}

TEST_F(StarSawTest, StarSpecChangesEndTheStarOnlyWhenAValueChanges) {
  MakeFullGrid(30, 1e12);
  weapons::RotatingStarAttackConfig cfg;
  auto star = std::dynamic_pointer_cast<RotatingAoeAttack>(cfg.Build());
  star->Fire(At({15.5f, 0.5f}), 0, ship, frame, nullptr);
  ASSERT_TRUE(star->Star());
  star->SetLevel(7);
  EXPECT_TRUE(star->Star()) << "same counts";
  star->LevelSpecs[0].MinIslandSize = 3;
  // The level number is the same as before, so it is the changed spec value that ends the star.
  star->SetLevel(7);
  EXPECT_FALSE(star->Star());
}

TEST_F(StarSawTest, SawPutsItsBladesOutOnce) {
  MakeFullGrid(20, 1e12);
  OrbitingSawAttack saw;
  saw.BladeCount = 0;
  PlaceMuzzle({10.5f, 10.5f});
  saw.Tick(0.01f, ship, frame, nullptr);
  ASSERT_TRUE(saw.HasLiveAction());
  EXPECT_EQ(saw.Blades().size(), 1u) << "at least one blade";
  EXPECT_EQ(sounds, 1);
  for (int i = 0; i < 60; ++i) saw.Tick(0.05f, ship, frame, nullptr);
  EXPECT_EQ(sounds, 1) << "later expiries do nothing while the blades are out";
  saw.TickVisuals(0);
  EXPECT_EQ(saw.SpawnPoints().size(), 1u);
  const float orbit = saw.Blades()[0].OrbitAngleDeg;
  // Progress follows the first blade's orbit with whole turns removed: 450 degrees wraps to 90 and
  // reads 0.25.
  EXPECT_NEAR(saw.CooldownProgress01(), std::fmod(orbit, 360.0f) / 360, 1e-5f);
}

// A blade resting over one cell strikes it once; one sweeping several cells within one hit
// interval strikes only the first.
TEST_F(StarSawTest, SawHitRateAndRepeatRule) {
  MakeFullGrid(20, 1e12);
  OrbitingSawAttack saw;
  saw.BladeCount = 1;
  saw.Tuning.SpinDegPerSec = 0;
  PlaceMuzzle({10.5f, 10.5f});
  saw.Fire(AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  ship.AttackSpeed = 0;
  for (int i = 0; i < 50; ++i) saw.Tick(0.05f, ship, frame, nullptr);
  // Summing the whole grid keeps the check independent of which cell the blade rests over.
  double total = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) total += Lost(x, y);
  EXPECT_NEAR(total, saw.Damage(), 1e-3) << "zero spin: one strike";

  MakeFullGrid(20, 1e12);
  OrbitingSawAttack fast;
  fast.BladeCount = 1;
  fast.Tuning.SpinDegPerSec = 3600;  // a whole orbit in 0.1 s
  fast.Tuning.HitsPerSec = 1;
  PlaceMuzzle({10.5f, 10.5f});
  fast.Fire(AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  // ship.AttackSpeed is still 0 from the first half, so this tick only moves the blade, by 180
  // degrees.
  fast.Tick(0.05f, ship, frame, nullptr);
  auto total_lost = [&] {
    double t = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 20; ++x) t += Lost(x, y);
    return t;
  };
  EXPECT_NEAR(total_lost(), fast.Damage(), 1e-3) << "half an orbit within one hit interval: one strike";
  // These 25 ticks bring the total to 1.3 s, past one hit interval of 1 s but short of a second,
  // so exactly one more strike is due.
  for (int i = 0; i < 25; ++i) fast.Tick(0.05f, ship, frame, nullptr);
  EXPECT_NEAR(total_lost(), 2 * fast.Damage(), 1e-3) << "one hit per second";
}

TEST_F(StarSawTest, SawSpecChangeWithdrawsTheBlades) {
  MakeFullGrid(20, 1e12);
  weapons::OrbitingSawAttackConfig cfg;
  auto saw = std::dynamic_pointer_cast<OrbitingSawAttack>(cfg.Build());
  saw->Fire(AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  ASSERT_TRUE(saw->HasLiveAction());
  // This factor shifts the radius by only a step or two of float precision, which an exact
  // comparison would take for a new spec.
  saw->LevelSpecs[0].OrbitRadius *= 1.0000001f;
  saw->SetLevel(3);
  EXPECT_TRUE(saw->HasLiveAction()) << "within the approximate-equality tolerance";
  saw->LevelSpecs[0].BladeCount = 3;
  saw->SetLevel(3);
  EXPECT_FALSE(saw->HasLiveAction());
  EXPECT_TRUE(saw->Blades().empty());
}

TEST_F(StarSawTest, NonFiniteSpinNeitherHangsNorOverflows) {
  MakeFullGrid(20, 1e12);
  // NaN fails every ordered comparison, and 1e30 asks for a sweep of 5e28 degrees in one 0.05 s
  // frame, far beyond what an int can hold. The case passes by returning from both ticks; -50
  // covers plain reverse spin.
  for (float spin : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(), 1e30f, -50.0f}) {
    OrbitingSawAttack saw;
    saw.Tuning.SpinDegPerSec = spin;
    PlaceMuzzle({10.5f, 10.5f});
    saw.Fire(AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
    saw.Tick(0.05f, ship, frame, nullptr);
    saw.TickVisuals(0.05f);
    SUCCEED();
  }
}

}  // namespace
}  // namespace orv::test
