// The five supernova weapons: the aiming and blast rules they share, their configurations, the
// cycled cooldown, and the damage they deal against the damage per second they show.
#include <gtest/gtest.h>

#include <memory>

#include "game/weapons/supernova_attacks.h"
#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::SupernovaFxKit;

// These tests run the weapons on small block grids and measure the health the cells lose. A test
// lays out its grid before it places the muzzle or builds a weapon, then ticks the weapon in fixed
// steps or calls its aiming and blast helpers directly. The cell lights are static and outlive a
// test, so they are cleared on both sides of each one; otherwise lights left behind would spoil a
// count such as the blast test's. The weapons are raised to a high level after being built, so
// tests that need special counts or tunings write them afterwards.
class SupernovaAttacksTest : public WeaponsTest {
 protected:
  void SetUp() override {
    WeaponsTest::SetUp();
    weapons::SupernovaCellFx::Clear();
  }
  void TearDown() override {
    weapons::SupernovaCellFx::Clear();
    WeaponsTest::TearDown();
  }
  // Damage is read as missing health over the whole square grid, so it adds up since the grid was
  // made. A test that compares weapons must refill the grid between them or expect zero
  // throughout.
  double TotalLost() const {
    double lost = 0;
    for (int i = 0; i < grid->Size() * grid->Size(); ++i) lost += grid->MaxHp(i) - grid->Hp(i);
    return lost;
  }
  void Run(weapons::Attack& a, float seconds, float dt = 1.0f / 60) {
    // Only whole steps are taken, so the time run can pass the time asked for by a part of a step:
    // 0.38 s at 1/60 takes 23 ticks, about 0.383 s.
    for (float t = 0; t < seconds; t += dt) a.Tick(dt, ship, frame, nullptr);
  }
  // A weapon at a level whose hits are well above the one-point floor.
  static std::shared_ptr<weapons::Attack> Build(AttackKind kind) {
    // The configuration is constructed on the first call and shared by every later one. It is
    // const, so a test changes the built weapon and not the loadout.
    static const weapons::AttackLoadoutConfig loadout;
    auto a = loadout.Get(kind)->Build();
    a->SetLevel(400);
    return a;
  }
};

TEST_F(SupernovaAttacksTest, HashIsFixedPerCellAndTheRaggedRimStaysWithinItsBand) {
  EXPECT_EQ(SupernovaFxKit::Hash01(0, 0, 0), 0.0f);
  EXPECT_EQ(SupernovaFxKit::Hash01(3, -7, 11), SupernovaFxKit::Hash01(3, -7, 11));
  EXPECT_NE(SupernovaFxKit::Hash01(3, -7, 11), SupernovaFxKit::Hash01(3, -7, 12));
  // The range includes negative coordinates, where a careless conversion would leave the half-open
  // range from 0 to 1.
  for (int x = -20; x < 20; ++x)
    for (int y = -20; y < 20; ++y) {
      const float h = SupernovaFxKit::Hash01(x, y, 5);
      ASSERT_GE(h, 0.0f);
      ASSERT_LT(h, 1.0f);
    }
  // Every cell within 0.85 radii is inside, every cell past 1.15 radii outside, whatever its hash.
  for (int x = -8; x <= 8; ++x)
    for (int y = -8; y <= 8; ++y) {
      const float d = std::sqrt(static_cast<float>(x * x + y * y));
      const bool in = SupernovaFxKit::InRagged(static_cast<float>(x), static_cast<float>(y), 4, x, y, 9);
      // For radius 4 the band runs from 3.4 to 4.6. Cell (3, 1) at 3.16 must be inside and (5, 0)
      // outside, while (4, 0) is left unchecked because its hash decides.
      if (d <= 0.85f * 4) {
        EXPECT_TRUE(in) << x << "," << y;
      }
      if (d > 1.15f * 4) {
        EXPECT_FALSE(in) << x << "," << y;
      }
    }
}

TEST_F(SupernovaAttacksTest, AimFindsTheNearestCellInRangeAndBuriesPastGaps) {
  run::Cell anchor;
  Vec2 inward;
  float dist = 0;
  MakeGrid(16, {});
  EXPECT_FALSE(SupernovaFxKit::TryAim(weapons::AttackOrigin::AtPoint(World({8, 2}), {}), frame, 0, anchor, inward, dist));

  // A column below the origin with a gap at y = 5: the walk steps over it.
  MakeGrid(16, {{8, 7, 5}, {8, 6, 5}, {8, 4, 5}, {8, 3, 5}});
  weapons::AttackOrigin origin = weapons::AttackOrigin::AtPoint(World({8.5f, 9.5f}), {});
  origin.Range = 2;  // exactly the distance to the centre of (8, 7)
  // The range is inclusive: the origin is at y = 9.5 and the cell's centre at y = 7.5, exactly 2
  // apart.
  ASSERT_TRUE(SupernovaFxKit::TryAim(origin, frame, 0, anchor, inward, dist));
  EXPECT_EQ(anchor, (run::Cell{8, 7}));
  EXPECT_NEAR(inward.y, -1, 1e-5);
  EXPECT_FLOAT_EQ(dist, 2);
  // Four steps down from (8, 7) end on (8, 3), past the gap. A walk that stopped at the first
  // empty cell would give (8, 6).
  ASSERT_TRUE(SupernovaFxKit::TryAim(origin, frame, 4, anchor, inward, dist));
  EXPECT_EQ(anchor, (run::Cell{8, 3}));
  ASSERT_TRUE(SupernovaFxKit::TryAim(origin, frame, 2, anchor, inward, dist));
  EXPECT_EQ(anchor, (run::Cell{8, 6}));  // y = 5 is empty, the last solid cell met stays
  origin.Range = 1.99f;
  EXPECT_FALSE(SupernovaFxKit::TryAim(origin, frame, 0, anchor, inward, dist));

  // An origin on the centre of its nearest cell aims at the planet centre.
  ASSERT_TRUE(SupernovaFxKit::TryAim(weapons::AttackOrigin::AtPoint(World({8.5f, 3.5f}), {}), frame, 0, anchor, inward, dist));
  // At distance zero there is no direction from the origin to the cell. The planet centre is at
  // (8, 8) on a grid of 16, so from (8.5, 3.5) the way inward is (-0.5, 4.5).
  const Vec2 want = Vec2{-0.5f, 4.5f}.normalized();
  EXPECT_NEAR(inward.x, want.x, 1e-5);
  EXPECT_NEAR(inward.y, want.y, 1e-5);
}

TEST_F(SupernovaAttacksTest, BlastDealsTheFullDamageToEverySolidCellOfItsRaggedDisc) {
  // A thousand health against 10 damage keeps every cell alive, so no loss is cut short by a dying
  // block.
  MakeFullGrid(12, 1000);
  SupernovaFxKit::Blast(frame, {6, 6}, 1, 10, SupernovaFxKit::Pink, 3);
  int hit = 0;
  for (int x = 0; x < 12; ++x)
    for (int y = 0; y < 12; ++y) {
      const int dx = x - 6, dy = y - 6;
      // The expected shape uses the blast's own seed, 3, and the absolute cell coordinates for the
      // hash; offsets from the centre serve only for the distance.
      const bool in = SupernovaFxKit::InRagged(static_cast<float>(dx), static_cast<float>(dy), 1, x, y, 3) &&
                      std::abs(dx) <= 2 && std::abs(dy) <= 2;
      EXPECT_DOUBLE_EQ(Lost(x, y), in ? 10.0 : 0.0) << x << "," << y;
      hit += in;
    }
  // The centre is at distance 0 and so surely inside. The four neighbours at distance 1 depend on
  // their hashes, and the diagonals at 1.41 are past the rim's limit of 1.15, so the count is
  // between 1 and 5.
  EXPECT_GE(hit, 1);
  // Each damaged cell was lit first.
  EXPECT_EQ(weapons::SupernovaCellFx::Lights().size(), static_cast<std::size_t>(hit));
}

TEST_F(SupernovaAttacksTest, TheLoadoutBuildsTheFiveKindsWithTheirDefaults) {
  weapons::AttackLoadoutConfig loadout;
  for (int k : {12, 13, 14, 15, 16}) {
    ASSERT_NE(loadout.Get(k), nullptr) << k;
    auto w = loadout.Get(k)->Build();
    EXPECT_EQ(static_cast<int>(w->Kind), k);
    EXPECT_EQ(w->Level, 1);
  }
  EXPECT_EQ(loadout.Get(8), nullptr);  // an unused value
  auto bh = std::dynamic_pointer_cast<weapons::BlackHoleAttack>(loadout.BlackHole->Build());
  EXPECT_EQ(bh->RadiusCells, 4);
  EXPECT_EQ(bh->PulseCount, 6);
  // Six pulses in 2.4 s make 0.4 s a pulse, which the single-pulse test below relies on.
  EXPECT_FLOAT_EQ(bh->Duration(), 2.4f);
  EXPECT_EQ(bh->StarDescription(), "A black hole that devours the rock around it.");
  auto nebula = std::dynamic_pointer_cast<weapons::NebulaAttack>(loadout.Nebula->Build());
  EXPECT_FLOAT_EQ(nebula->Duration(), 1.6f);
  EXPECT_EQ(nebula->TicksPerCloud(), 8);
  // Bought ladder steps replace the counted values.
  PrestigeWeaponEffects::CountHandler = [](std::int32_t kind, WeaponParamId p, std::int32_t base) {
    return kind == 12 && p == WeaponParamId::Radius ? 6 : base;
  };
  bh->SetLevel(2);
  EXPECT_EQ(bh->RadiusCells, 6);
  EXPECT_EQ(bh->PulseCount, 6);
  // Without a level spec nothing changes.
  bh->LevelSpecs.clear();
  // Removed before the next level change, so the radius of 6 can only be the value kept from level
  // 2, and so that later tests do not see the handler.
  PrestigeWeaponEffects::CountHandler = nullptr;
  bh->SetLevel(3);
  EXPECT_EQ(bh->RadiusCells, 6);
  EXPECT_EQ(bh->StarDescription(), "");
}

TEST_F(SupernovaAttacksTest, BlackHoleBitesHardestAtTheCentreAndEndsOnItsLastPulse) {
  MakeFullGrid(32, 1e9);
  PlaceMuzzle({16.5f, 16.5f});
  auto bh = std::dynamic_pointer_cast<weapons::BlackHoleAttack>(Build(AttackKind::BlackHole));
  // Set after Build, because setting the level writes the counted values again. One pulse with no
  // burying leaves a single set of losses around the aimed cell.
  bh->PulseCount = 1;
  bh->Tuning.BuryDepthCells = 0;
  bh->RadiusCells = 4;
  SetDamage(*bh, 10);
  const double d = bh->Damage();
  bh->Tick(0.01f, ship, frame, nullptr);  // the first tick fires at once
  ASSERT_TRUE(bh->EffectActive());
  const run::Cell c = bh->Effect().Centre;
  EXPECT_EQ(sounds, 1);
  // A lone pulse lands about 0.4 s after the shot. This run stops just short of that, and the next
  // 0.05 s crosses it.
  Run(*bh, 0.38f);
  EXPECT_EQ(Lost(c.x, c.y), 0);
  Run(*bh, 0.05f);
  EXPECT_FALSE(bh->EffectActive());
  // The shares checked here lie on a line: 1.8 less 1.2 times the distance over the radius. At 3
  // of 4 cells that is 1.8 - 0.9 = 0.9, and at the radius it is 0.6, where it stays for the rim
  // beyond.
  EXPECT_NEAR(Lost(c.x, c.y), 1.8 * d, 1e-6 * d);
  EXPECT_NEAR(Lost(c.x + 3, c.y), 0.9 * d, 1e-6 * d);  // three quarters of the radius out
  EXPECT_DOUBLE_EQ(Lost(c.x + 6, c.y), 0);
  // Every cell of the ragged rim at or past the radius takes the rim share.
  const int seed = bh->Effect().Seed;
  int rim = 0;
  for (int dx = -5; dx <= 5; ++dx)
    for (int dy = -5; dy <= 5; ++dy) {
      // Cells nearer than the radius take more than the rim share and are skipped. The loop's
      // reach of 5 covers the rim's furthest 4.6.
      if (dx * dx + dy * dy < 16) continue;
      const bool in = SupernovaFxKit::InRagged(static_cast<float>(dx), static_cast<float>(dy), 4, c.x + dx, c.y + dy, seed);
      EXPECT_NEAR(Lost(c.x + dx, c.y + dy), in ? 0.6 * d : 0.0, 1e-6 * d) << dx << "," << dy;
      rim += in;
    }
  // Without a rim cell that was hit, the loop above would have checked only zeros.
  EXPECT_GT(rim, 0);
  weapons::WeaponDamageAttribution::Flush();
  EXPECT_GT(weapons::WeaponDamageAttribution::Damage(AttackKind::BlackHole).ToDouble(), 0);
}

TEST_F(SupernovaAttacksTest, CycledWeaponsNeverOverlapAndRestAWholePeriodAfterAnEffect) {
  MakeFullGrid(48, 1e9);
  PlaceMuzzle({24.5f, 24.5f});
  for (AttackKind k : {AttackKind::BlackHole, AttackKind::Nebula, AttackKind::Quasar}) {
    auto a = std::dynamic_pointer_cast<weapons::CycledSupernovaAttack>(Build(k));
    ASSERT_NE(a, nullptr);
    const float period = 1 / a->LiveFireRate(&ship);
    int fires = 0;
    bool was = false;
    // Minus one means no effect has ended yet, so the first shot has no rest to measure.
    float ended_at = -1, t = 0;
    const float dt = 1.0f / 120;
    for (; t < 12; t += dt) {
      a->Tick(dt, ship, frame, nullptr);
      const bool now = a->EffectActive();
      if (now && !was) {
        ++fires;
        if (ended_at >= 0) {
          // Start and end are each seen only at a tick, so the measured rest may differ from the
          // true one by a step at either end.
          EXPECT_GE(t - ended_at, period - 2 * dt) << weapons::Attack::NameOf(k);
        }
      }
      if (!now && was) ended_at = t;
      if (now) {
        EXPECT_FLOAT_EQ(a->CooldownProgress01(), 1.0f);
      }
      was = now;
    }
    // A second shot needs an earlier effect to have ended, so two shots prove the rest was checked
    // at least once.
    EXPECT_GE(fires, 2) << weapons::Attack::NameOf(k);
  }
}

TEST_F(SupernovaAttacksTest, NothingFiresWithoutATargetOrFromALaterOrigin) {
  MakeGrid(32, {{2, 2, 10}});
  PlaceMuzzle({28.5f, 28.5f});  // far out of range
  for (AttackKind k : {AttackKind::BlackHole, AttackKind::Starfall, AttackKind::VoidSeekers, AttackKind::Quasar,
                       AttackKind::Nebula}) {
    auto a = Build(k);
    sounds = 0;
    Run(*a, 1.0f);
    EXPECT_FALSE(a->HasLiveAction()) << weapons::Attack::NameOf(k);
    EXPECT_TRUE(a->SpawnPoints().empty()) << weapons::Attack::NameOf(k);
    EXPECT_EQ(sounds, 0) << weapons::Attack::NameOf(k);
  }
  MakeFullGrid(32, 1e9);
  PlaceMuzzle({16.5f, 16.5f});
  for (AttackKind k : {AttackKind::BlackHole, AttackKind::Starfall, AttackKind::VoidSeekers, AttackKind::Quasar,
                       AttackKind::Nebula}) {
    auto a = Build(k);
    // Index 1 stands for an origin after the first. The rock around the muzzle offers targets, so
    // it is the index alone that holds the shot back.
    a->Fire(weapons::AttackOrigin::FromShip(ship), 1, ship, frame, nullptr);
    EXPECT_FALSE(a->HasLiveAction()) << weapons::Attack::NameOf(k);
    EXPECT_DOUBLE_EQ(TotalLost(), 0) << weapons::Attack::NameOf(k);
  }
}

// Inside solid rock every hit lands, so with a fill of one the damage dealt per second is the
// damage per second shown. The quasar spends its per-cast budget whatever its rays cross.
TEST_F(SupernovaAttacksTest, ShownDpsEqualsDealtDamageForEachKind) {
  struct Case { AttackKind kind; double tolerance; };
  // The tolerance is relative: 0.12 accepts a ratio from 0.88 to 1.12. Some slack is needed
  // because the run stops after a fixed time, wherever the weapon is in its cycle.
  for (const auto [kind, tolerance] : {Case{AttackKind::BlackHole, 0.12}, Case{AttackKind::Nebula, 0.1},
                                       Case{AttackKind::Quasar, 0.03}, Case{AttackKind::Starfall, 0.12},
                                       Case{AttackKind::VoidSeekers, 0.12}}) {
    // A new grid for each kind starts the loss from zero, and the huge health keeps blocks from
    // dying and capping it.
    MakeFullGrid(128, 1e12);
    PlaceMuzzle({64.5f, 64.5f});
    auto a = Build(kind);
    // Each cast gives null for the other kinds, so just the matching tuning is written. The quasar
    // matches none of the four.
    if (auto* x = dynamic_cast<weapons::BlackHoleAttack*>(a.get())) x->Tuning.AreaFillFactor = 1;
    if (auto* x = dynamic_cast<weapons::NebulaAttack*>(a.get())) x->Tuning.AreaFillFactor = 1;
    if (auto* x = dynamic_cast<weapons::StarfallAttack*>(a.get())) x->Tuning.AreaFillFactor = 1;
    if (auto* x = dynamic_cast<weapons::VoidSeekersAttack*>(a.get())) x->Tuning.AreaFillFactor = 1;
    const float seconds = 60;
    Run(*a, seconds);
    const double dealt = TotalLost() / seconds;
    const double shown = a->EffectiveDps(&ship);
    EXPECT_NEAR(dealt / shown, 1.0, tolerance) << weapons::Attack::NameOf(kind) << " dealt " << dealt << " shown " << shown;
  }
}

TEST_F(SupernovaAttacksTest, SeekersHuntTheNearestSpecialBlocksFirst) {
  MakeFullGrid(32, 10);
  auto a = std::dynamic_pointer_cast<weapons::VoidSeekersAttack>(Build(AttackKind::VoidSeekers));
  grid->MutateKind(16, 19, BlockKind::Gold);
  grid->MutateKind(16, 13, BlockKind::Energy);
  grid->MutateKind(10, 16, BlockKind::Exotic);  // not hunted
  // Gold and Energy are both 3 cells away, so the tie falls to the scan, which meets y = 13 first.
  // With two hunted blocks for three seekers, the last target must come from ordinary rock.
  const auto t = a->PickTargets(*grid, {16, 16}, {0, 1}, 3);
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0], (run::Cell{16, 13}));  // nearest first; equal distances in scan order
  EXPECT_EQ(t[1], (run::Cell{16, 19}));
  EXPECT_NE(t[2], (run::Cell{10, 16}));
  a->Tuning.HuntSpecialBlocks = false;
  const auto spread = a->PickTargets(*grid, {16, 16}, {0, 1}, 3);
  for (std::size_t i = 0; i < spread.size(); ++i)
    for (std::size_t j = i + 1; j < spread.size(); ++j) {
      const int dx = spread[i].x - spread[j].x, dy = spread[i].y - spread[j].y;
      // Squared distances of 1 and 2 are side and corner neighbours, so any two targets are at
      // least 2 cells apart.
      EXPECT_GT(dx * dx + dy * dy, 3);
    }
}

TEST_F(SupernovaAttacksTest, QuasarMarchesEverySolidCellUnderItsRay) {
  MakeGrid(8, {{3, 2, 5}, {5, 2, 5}, {6, 2, 5}});
  std::vector<run::Cell> line;
  const float reach = weapons::QuasarAttack::March(*grid, {2.5f, 2.5f}, {1, 0}, line);
  EXPECT_EQ(line, (std::vector<run::Cell>{{3, 2}, {5, 2}, {6, 2}}));
  EXPECT_FLOAT_EQ(reach, 4.0f);  // the middle of (6, 2), 4 cells from the hub
  // The ray starts outside the grid and yields nothing, although it points into it. The list still
  // holds the three cells of the call before, so March has to empty it.
  EXPECT_FLOAT_EQ(weapons::QuasarAttack::March(*grid, {-1, 2.5f}, {1, 0}, line), 0);
  EXPECT_TRUE(line.empty());
}

TEST_F(SupernovaAttacksTest, EffectsEndWhenThePlanetGoes) {
  MakeFullGrid(32, 1e9);
  PlaceMuzzle({16.5f, 16.5f});
  auto bh = std::dynamic_pointer_cast<weapons::BlackHoleAttack>(Build(AttackKind::BlackHole));
  bh->Tick(0.01f, ship, frame, nullptr);
  ASSERT_TRUE(bh->EffectActive());
  auto other = std::make_unique<run::MiningGrid>(32);
  const run::PlanetFrame next(other.get(), 16);
  // The effect is only about 0.02 s old, far from its own end, so the change of grid is what stops
  // it.
  bh->Tick(0.01f, ship, next, nullptr);
  EXPECT_FALSE(bh->EffectActive());
  EXPECT_TRUE(bh->Effect().Parked);
}

}  // namespace
}  // namespace orv::test
