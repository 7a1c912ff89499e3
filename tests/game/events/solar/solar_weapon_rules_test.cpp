// The rules of each solar weapon's own cycle: what a shot targets, how its damage lands and how
// its drawing state lives and fades.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "../../weapons/weapons_fixture.h"
#include "game/events/solar/solar_weapon_set.h"
#include "game/events/solar/solar_weapons.h"

namespace orv::test {
namespace {

class SolarWeaponRulesTest : public WeaponsTest {
 protected:
  template <class A>
  std::shared_ptr<A> Build(AttackKind kind) {
    return std::dynamic_pointer_cast<A>(events::SolarWeaponSet{}.Build(kind, &loadout));
  }
  weapons::AttackLoadoutConfig loadout;
};

TEST_F(SolarWeaponRulesTest, TendrilsKeepTheirFloorsAndEndOnAShapeChange) {
  MakeFullGrid(64, 1e9);
  PlaceMuzzle({32.5f, 20.5f});
  loadout.RotatingStar->Parameters.ArmCount = 1;
  loadout.RotatingStar->Parameters.ArmLengthCells = 0;
  loadout.RotatingStar->Tuning.Duration = 0.05f;
  auto t = Build<events::SolarTendrilsAttack>(AttackKind::RotatingStar);
  t->Fire(weapons::AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  ASSERT_TRUE(t->Effect());
  EXPECT_EQ(t->Effect()->Count, 2) << "at least two tendrils";
  EXPECT_EQ(t->Effect()->Length, 1) << "at least one cell long";
  EXPECT_FLOAT_EQ(t->Effect()->Duration, 0.1f) << "at least 0.1 s";
  t->Tick(0.09f, ship, frame, nullptr);
  EXPECT_TRUE(t->HasLiveAction());
  t->Tick(0.02f, ship, frame, nullptr);
  EXPECT_FALSE(t->HasLiveAction());

  // A level whose arm count differs ends the live effect at once.
  loadout.RotatingStar->Tuning.Duration = 3;
  auto u = Build<events::SolarTendrilsAttack>(AttackKind::RotatingStar);
  u->Fire(weapons::AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  ASSERT_TRUE(u->Effect());
  u->LevelSpecs[0].ArmCount = 5;
  u->SetLevel(2);
  EXPECT_FALSE(u->Effect());
}

TEST_F(SolarWeaponRulesTest, TendrilsReachPastARaycastHitOutOfRangeToTheNearestCell) {
  // One cell straight towards the centre but far away, one near the ship off to the side.
  MakeGrid(64, {{32, 10, 1e9}, {36, 40, 1e9}});
  PlaceMuzzle({32.5f, 40.5f});
  ship.AttackDistance = 5;
  auto t = Build<events::SolarTendrilsAttack>(AttackKind::RotatingStar);
  t->Fire(weapons::AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  ASSERT_TRUE(t->Effect());
  EXPECT_EQ(t->Effect()->Anchor, (run::Cell{36, 40}));
  ship.AttackDistance = 1;
  auto far = Build<events::SolarTendrilsAttack>(AttackKind::RotatingStar);
  far->Fire(weapons::AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  EXPECT_FALSE(far->Effect()) << "the nearest cell must itself be in range";
}

TEST_F(SolarWeaponRulesTest, ACometStampsTheChosenCellsOnceEachAsItReachesThem) {
  // Three solid cells, a gap of three, five more.
  MakeGrid(32, {{5, 10, 1e6}, {6, 10, 1e6}, {7, 10, 1e6}, {11, 10, 1e6}, {12, 10, 1e6}, {13, 10, 1e6},
                {14, 10, 1e6}, {15, 10, 1e6}});
  PlaceMuzzle({1.5f, 28.5f});
  ship.AttackDistance = 0.1f;  // the weapon's own cycle finds nothing in range
  loadout.DrillLance->Parameters.PierceCount = 6;
  auto c = Build<events::CometDrillAttack>(AttackKind::DrillLance);
  c->SetLevel(200);
  const double hit = c->Damage();
  c->Fire(weapons::AttackOrigin::AtPoint(World({2.5f, 10.5f}), {1, 0}), 0, ship, frame, nullptr);
  ASSERT_EQ(c->Comets().size(), 1u);
  const auto& comet = c->Comets()[0];
  EXPECT_EQ(comet.Cells, (std::vector<run::Cell>{{5, 10}, {6, 10}, {7, 10}, {11, 10}, {12, 10}, {13, 10}}));
  EXPECT_EQ(comet.To, frame.CellCenterToWorld(13, 10)) << "it flies to the sixth";
  EXPECT_EQ(Lost(5, 10), 0) << "nothing is hit when the shot is fired";
  // 38 cells a second: the first cell (2.5 cells on) is reached after about 0.07 s.
  c->Tick(0.05f, ship, frame, nullptr);
  EXPECT_EQ(Lost(5, 10), 0);
  c->Tick(0.03f, ship, frame, nullptr);
  EXPECT_NEAR(Lost(5, 10), hit, 1e-6 * hit);
  for (int i = 0; i < 30; ++i) c->Tick(0.02f, ship, frame, nullptr);
  EXPECT_FALSE(comet.Flying);
  for (int x : {5, 6, 7, 11, 12, 13}) EXPECT_NEAR(Lost(x, 10), hit, 1e-6 * hit) << x;
  EXPECT_EQ(Lost(14, 10), 0);
  ASSERT_FALSE(c->Impacts().All().empty());
  EXPECT_EQ(c->Impacts().All().back().Look, weapons::ImpactMark::Style::Burst) << "it lands with a burst";
}

TEST_F(SolarWeaponRulesTest, WhipsStartStaggeredAndKeepApart) {
  MakeFullGrid(64, 1e9);
  PlaceMuzzle({32.5f, 20.5f});
  loadout.OrbitingSaw->Parameters.BladeCount = 3;
  auto lash = Build<events::FlareLashAttack>(AttackKind::OrbitingSaw);
  EXPECT_FLOAT_EQ(lash->LiveRestSeconds(), 1.2f);
  lash->Fire(weapons::AttackOrigin::FromShip(ship), 0, ship, frame, nullptr);
  ASSERT_EQ(lash->Whips().size(), 3u);
  const float delays[] = {0.1f, 0.5f, 0.9f};
  for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(lash->Whips()[static_cast<std::size_t>(i)].Cooldown, delays[i]) << i;
  // Hits over a whole cycle equal a saw blade's at its duty cycle: all dealt during the lash.
  const float cycle = lash->LiveRestSeconds() + lash->LashSeconds + 0.18f + 0.3f;
  EXPECT_NEAR(lash->LashHitsPerSec() * lash->LashSeconds, cycle * lash->LiveHitsPerSec() * lash->Tuning.DutyCycle,
              1e-4);

  // Only a visible whip's target is taken, within the separation on both axes; a negative
  // separation counts as 0, which excludes only the same cell.
  for (int i = 0; i < 120; ++i) lash->Tick(1.0f / 60, ship, frame, nullptr);
  ASSERT_TRUE(lash->Whips()[0].Visible());
  const run::Cell t = lash->Whips()[0].Target;
  EXPECT_TRUE(lash->TakenByOther(1, {t.x + 4, t.y - 4}));
  EXPECT_FALSE(lash->TakenByOther(1, {t.x + 5, t.y}));
  EXPECT_FALSE(lash->TakenByOther(0, t)) << "its own target";
  lash->MinSeparationCells = -3;
  EXPECT_TRUE(lash->TakenByOther(1, t));
  EXPECT_FALSE(lash->TakenByOther(1, {t.x + 1, t.y}));

  // A different whip count removes every whip; the next period spawns the new set.
  lash->LevelSpecs[0].BladeCount = 2;
  lash->SetLevel(2);
  EXPECT_TRUE(lash->Whips().empty());
}

TEST_F(SolarWeaponRulesTest, ConstellationLinesAndStarsFadeOnTime) {
  auto c = Build<events::ConstellationAttack>(AttackKind::TreeLightning);
  const run::PlanetFrame none;
  auto at = [&](float t) {
    while (c->Now() < t - 1e-4f) {
      c->Tick(0.005f, ship, none, nullptr);
      c->TickVisuals(0.005f);
    }
  };
  const Vec2 pts[] = {{0, 0}, {1, 0}, {2, 0}};
  c->OnNewTree();
  c->DrawBranch(0, pts, 3, -1);
  c->DrawBranch(0, pts, 3, -1);  // redrawn every frame, starred once
  c->DrawBranch(1, pts, 1, 0);    // fewer than two points draws nothing
  ASSERT_EQ(c->Stars().size(), 1u);
  EXPECT_FLOAT_EQ(c->Stars()[0].Size, c->StarSize * 1.25f);
  EXPECT_EQ(c->Stars()[0].World, (Vec2{2, 0}));
  EXPECT_EQ(c->Lines().size(), 1u);
  c->OnBranchTip({3, 0}, 0);
  c->OnBranchTip({4, 0}, 2);
  EXPECT_FLOAT_EQ(c->Stars()[1].Size, c->StarSize);
  EXPECT_FLOAT_EQ(c->Stars()[2].Size, c->StarSize * 0.75f);

  at(0.34f);
  EXPECT_FLOAT_EQ(c->Lines()[0].Alpha, 1) << "held for 0.35 s";
  at(0.6f);
  EXPECT_GT(c->Lines()[0].Alpha, 0);
  EXPECT_LT(c->Lines()[0].Alpha, 1);
  EXPECT_NEAR(c->Stars()[0].Alpha, 1 - (0.6f / 0.9f - 0.6f) / 0.4f, 0.02) << "fading from 0.54 s";
  at(0.81f);
  EXPECT_FALSE(c->Lines()[0].Live) << "gone after the fade";
  EXPECT_TRUE(c->Stars()[0].Live);
  at(0.91f);
  EXPECT_FALSE(c->Stars()[0].Live) << "a star lives 0.9 s";

  // The pop: 1.2 x at 15 % of the life (before twinkle), 1 x from 25 %.
  c->OnNewTree();
  const float born = c->Now();
  c->DrawBranch(0, pts, 2, -1);
  auto pop = [&](float t) {
    at(born + t);
    const auto& s = c->Stars()[0];
    const float twinkle = std::sin(26 * c->Now());
    return s.Scale / (s.Size * (1 + 0.18f * twinkle));
  };
  EXPECT_NEAR(pop(0.135f), 1.2f, 0.02f);
  EXPECT_NEAR(pop(0.23f), 1.0f, 0.02f);
}

TEST_F(SolarWeaponRulesTest, CrescentsFanOutLoopAndComeHome) {
  MakeFullGrid(64, 1e9);
  PlaceMuzzle({32.5f, 32.5f});
  loadout.Shuriken->Parameters.ShurikenCount = 3;
  loadout.Shuriken->Tuning.FanDegrees = 30;
  auto b = Build<events::CrescentBoomerangAttack>(AttackKind::Shuriken);
  b->ThrowVolley(weapons::AttackOrigin::FromShip(ship), ship, frame, 0.3f);
  ASSERT_EQ(b->Flights().size(), 3u);
  const Vec2 aim = b->Flights()[1].Dir;
  const float sides[] = {1, -1, 1};
  const float angles[] = {-15, 0, 15};
  for (std::size_t i = 0; i < 3; ++i) {
    const auto& f = b->Flights()[i];
    const float deg = std::atan2(aim.x * f.Dir.y - aim.y * f.Dir.x, aim.x * f.Dir.x + aim.y * f.Dir.y) * 57.29578f;
    EXPECT_NEAR(deg, angles[i], 0.01f) << i;
    EXPECT_NEAR(f.Side.x, -f.Dir.y * sides[i], 1e-5f) << "turned 90 degrees counter-clockwise times the side";
    EXPECT_NEAR(f.Side.y, f.Dir.x * sides[i], 1e-5f);
    EXPECT_FLOAT_EQ(f.Duration, 0.35f) << "a 0.3 s period flies the 0.35 s minimum";
  }
  float reach = 0;
  for (const auto& f : b->Flights()) reach = std::max(reach, f.Reach);
  EXPECT_NEAR(b->DesiredFramingRadius(), reach * 1.27f, 1e-4f);

  // Out to the reach at mid-flight, home to wherever the ship is at the end.
  const auto& f = b->Flights()[1];
  const Vec2 moved = f.Origin + Vec2{3, -2};
  const Vec2 mid = events::CrescentBoomerangAttack::PathAt(f, 0.5f, moved);
  EXPECT_NEAR((mid - (f.Origin + (moved - f.Origin) * 0.5f) - f.Dir * f.Reach).magnitude(), 0, 1e-4f);
  const Vec2 end = events::CrescentBoomerangAttack::PathAt(f, 1, moved);
  EXPECT_NEAR((end - moved).magnitude(), 0, 1e-4f);

  // The next volley waits for the crescents, not the cooldown.
  ship.AttackDistance = 10;
  for (int i = 0; i < 20; ++i) b->Tick(1.0f / 60, ship, frame, nullptr);
  EXPECT_TRUE(b->HasLiveAction());
  for (int i = 0; i < 10; ++i) b->Tick(1.0f / 60, ship, frame, nullptr);
  EXPECT_FALSE(b->Flights()[1].InFlight);
}

TEST_F(SolarWeaponRulesTest, ACrescentWithNothingInRangeRetriesAQuarterSecondLater) {
  MakeGrid(64, {{60, 60, 1e9}});
  PlaceMuzzle({10.5f, 10.5f});
  ship.AttackDistance = 2;
  auto b = Build<events::CrescentBoomerangAttack>(AttackKind::Shuriken);
  b->Tick(1.0f / 60, ship, frame, nullptr);
  EXPECT_TRUE(b->Flights().empty());
  EXPECT_EQ(sounds, 0);
  ship.AttackDistance = 100;
  b->Tick(0.2f, ship, frame, nullptr);
  EXPECT_TRUE(b->Flights().empty()) << "still waiting";
  b->Tick(0.06f, ship, frame, nullptr);
  EXPECT_FALSE(b->Flights().empty());
  EXPECT_EQ(sounds, 1);
}

}  // namespace
}  // namespace orv::test
