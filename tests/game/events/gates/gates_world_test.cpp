// One gates run stepped by hand: the formation and firing phases, the bullet pool, beams, gates
// growing and flipping, rocks peeled and crashing, gates taken, rewards, and the ends. Each case
// builds a small level of its own so what it checks is the only thing on the field.
#include <gtest/gtest.h>

#include "game/events/gates/gates_level_generator.h"
#include "game/events/gates/gates_world.h"

namespace orv::gates {
namespace {

// Steps a GatesWorld with single ticks or direct calls and compares its counters, lists and
// signals with values worked out by hand. A case that needs other settings changes cfg_ and level_
// before Make, since the world is built from them there. Gate and Rock then put single objects on
// the field, and handlers connected to the world's signals write into locals of the case. The last
// case leaves the fixture's level aside and plays generated levels to their end, twice each.
class GatesWorldTest : public ::testing::Test {
 protected:
  GatesWorldTest() : field_(cfg_.FieldWidth, cfg_.FieldHeight) {
    level_.ScrollSpeed = 7;
    level_.TimeLimit = 30;
    level_.StartArmy = 5;
  }
  // Every call replaces the world, so references taken from an earlier one are dead afterwards.
  // The loops over cases rely on this to start each case with a fresh army and field.
  GatesWorld& Make(GatesUpgradeLevels upgrades = {}) {
    world_ = std::make_unique<GatesWorld>(cfg_, level_, field_, upgrades);
    return *world_;
  }
  GatesGate& Gate(GatesWorld& w, GatesGateDef def, float x, float half_width = 4, int row = 1) {
    auto g = std::make_unique<GatesGate>();
    // The id follows from the number of gates present, so gates added one after another get 1000,
    // 1001 and so on.
    g->Id = 1000 + static_cast<int>(w.Gates.size());
    g->Row = row;
    g->Pos = g->PrevPos = {x, 20};
    g->HalfWidth = half_width;
    g->HalfHeight = cfg_.GateHeight / 2;
    g->Op = def.Op;
    g->Value = def.Value;
    g->Growing = def.Growing;
    // The list holds pointers, so the returned reference stays good when later gates make the
    // vector grow.
    w.Gates.push_back(std::move(g));
    return *w.Gates.back();
  }
  GatesRock& Rock(GatesWorld& w, Vec2 pos, int radius, double hp) {
    auto r = w.CreateRock(radius, hp);
    r->Pos = r->PrevPos = pos;
    w.Rocks.push_back(std::move(r));
    return *w.Rocks.back();
  }

  GatesConfig cfg_;
  GatesLevelDef level_;
  GatesPlayfield field_;
  // Declared last so that it is destroyed first, before the config, level and field it was built
  // from.
  std::unique_ptr<GatesWorld> world_;
};

TEST_F(GatesWorldTest, FormationAndFiringPhases) {
  level_.StartArmy = 0;
  GatesWorld& w = Make({2, 0, 0, 0});
  // A start army of 0 still counts the ship as one, and the first upgrade level adds two drones: 1
  // + 2 = 3.
  EXPECT_EQ(w.Army, 3) << "the ship plus two bought drones";
  // The expected slots fit a spiral turning about 137.5 degrees per slot, with y flattened to 0.7
  // of x. Slot 1: x = 1.58 * cos(137.5) = -1.166 and y = 0.7 * 1.58 * sin(137.5) = 0.748.
  EXPECT_NEAR(w.Slots[1].x, -1.166f, 1e-3f);
  EXPECT_NEAR(w.Slots[1].y, 0.748f, 1e-3f);
  EXPECT_NEAR(w.Slots[2].x, 0.145f, 1e-3f);
  EXPECT_NEAR(w.Slots[2].y, -1.156f, 1e-3f);
  EXPECT_NEAR(w.Slots[3].x, 1.054f, 1e-3f);
  EXPECT_NEAR(w.Slots[3].y, 0.962f, 1e-3f);
  EXPECT_NEAR(w.Slots[90].x, -3.560f, 1e-3f);
  EXPECT_NEAR(w.Slots[90].y, 2.432f, 1e-3f);
  // The values fit half the fractional part of u * 0.618, which spreads the volleys over time. For
  // u = 3, 1.854 leaves 0.854 and so 0.427. Unit 0 alone starts at zero, hence the single shot in
  // the first step.
  const float cooldowns[] = {0, 0.309f, 0.118f, 0.427f};
  for (int u = 0; u < 4; ++u) EXPECT_NEAR(w.CooldownOf(u), cooldowns[u], 1e-3f) << u;
  w.Tick(0);
  EXPECT_EQ(w.ShotsFired, 1) << "the ship fires on the first step";
  EXPECT_EQ(w.BulletCount, 1);
}

TEST_F(GatesWorldTest, AFullPoolDropsRaysButCountsTheVolley) {
  GatesWorld& w = Make();
  w.BulletCount = GatesWorld::MaxBullets;
  // A y of 100 is out of range, so this step removes them all. The final count of 0 also fixes the
  // order: the ship fires while the pool is still full, and the room is freed afterwards.
  for (int i = 0; i < GatesWorld::MaxBullets; ++i) w.Bullets[static_cast<std::size_t>(i)].Pos = {0, 100};
  w.Tick(0);
  EXPECT_EQ(w.ShotsFired, 1);
  EXPECT_EQ(w.BulletCount, 0) << "the old bullets left the range; none was added";
}

TEST_F(GatesWorldTest, BeamsRetryUntilTheyHitAndRecordOneShot) {
  cfg_.FireMode = GatesFireMode::Beam;
  level_.StartArmy = 1;
  GatesWorld& w = Make();
  w.Tick(0);
  EXPECT_EQ(w.ShotsFired, 0);
  EXPECT_EQ(w.CooldownOf(0), 0) << "tries again next step";
  EXPECT_TRUE(w.Shots.empty());
  GatesRock& rock = Rock(w, {0, 12}, 3, 1000);
  w.Tick(0);
  EXPECT_EQ(w.ShotsFired, 1);
  ASSERT_EQ(w.Shots.size(), 1u);
  EXPECT_FALSE(w.Shots[0].Arc);
  EXPECT_LT(rock.Hp, 1000);
  EXPECT_LT(w.Shots[0].To.y, 12) << "ends at the cell it hit, below the centre";
}

TEST_F(GatesWorldTest, GrowingGatesCountVolleysAndBulletsByWeight) {
  // Beams: three rays of one volley on one gate count one hit.
  cfg_.FireMode = GatesFireMode::Beam;
  // The gate below is 12 wide, so all three rays of the narrow fan land on it; PendingHits would
  // read 3 if rays were counted one by one.
  cfg_.Weapons[0].Rays = 3;
  cfg_.Weapons[0].SpreadDeg = 2;
  level_.StartArmy = 1;
  GatesWorld& w = Make();
  GatesGate& g = Gate(w, GatesGateDef::Grow(-1), 0, 6);
  g.Pos = g.PrevPos = {0, 12};
  int flips = 0;
  w.GateFlipped.Connect([&](GatesGate*) { ++flips; });
  w.Tick(0);
  EXPECT_FLOAT_EQ(g.PendingHits, 1);

  // Hit weights: a third each for three bullets; -1 flips after three points of weight, -2 only at 0.
  GatesGate& red = Gate(w, GatesGateDef::Grow(-2), 0);
  // Nine hits of a third make three points, which raise the value by one: -2 to -1, and with the
  // next nine to 0. The flip counter hears both gates, but the first one has a single point by
  // then and adds nothing.
  for (int i = 0; i < 9; ++i) w.HitGate(red, {0, 0}, 1.0f / 3);
  EXPECT_EQ(red.Value, -1);
  EXPECT_EQ(flips, 0);
  for (int i = 0; i < 9; ++i) w.HitGate(red, {0, 0}, 1.0f / 3);
  EXPECT_EQ(red.Value, 0);
  EXPECT_EQ(flips, 1);
}

TEST_F(GatesWorldTest, APiercingBulletNeverHitsOneRockTwiceInARow) {
  GatesWorld& w = Make();
  GatesRock& rock = Rock(w, {0, 10}, 3, 1e9);
  GatesBullet& b = w.Bullets[0];
  b = {};
  b.Pos = {0, 5};
  // A step is 1/60 s, so the bullet goes 10 units, from y = 5 to 15, through a rock centred at 10.
  // Pierce would allow more hits; the remembered LastHit is what keeps the count at one.
  b.Vel = {0, 600};  // crosses the whole rock in one step
  b.Damage = 1;
  b.Pierce = 3;
  b.Def = &cfg_.Weapons[0];
  w.BulletCount = 1;
  int hits = 0;
  w.RockHit.Connect([&](GatesRock*, Vec2, float) { ++hits; });
  w.Tick(0);
  EXPECT_EQ(hits, 1);
  EXPECT_EQ(rock.Id, w.Bullets[0].LastHit);
}

TEST_F(GatesWorldTest, LossesAndGainsOfTheArmy) {
  GatesWorld& w = Make();
  w.GainDrones(10, {0, 30});
  EXPECT_EQ(w.Army, 15);
  EXPECT_EQ(w.Waiting(), 10);
  w.LoseDrones(4, {0, 0});
  EXPECT_EQ(w.Army, 11);
  EXPECT_EQ(w.ActiveArmy, 5);
  EXPECT_EQ(w.Waiting(), 6) << "waiting drones go first";
  // The six waiting drones are used up first and the other two losses come from the active ones: 5
  // - 2 = 3.
  w.LoseDrones(8, {0, 0});
  EXPECT_EQ(w.ActiveArmy, 3);
  EXPECT_EQ(w.Waiting(), 0);
  int ends = 0;
  w.Ended.Connect([&](GatesOutcome o) {
    ++ends;
    EXPECT_EQ(o, GatesOutcome::LostArmy);
  });
  // A loss larger than the army stops at zero and ends the run. The gain, loss and End that follow
  // must all be ignored.
  w.LoseDrones(100, {0, 0});
  EXPECT_EQ(w.Army, 0);
  EXPECT_EQ(w.Outcome, GatesOutcome::LostArmy);
  w.GainDrones(5, {0, 0});
  w.LoseDrones(1, {0, 0});
  w.End(GatesOutcome::Won);
  EXPECT_EQ(w.Army, 0);
  EXPECT_EQ(ends, 1) << "the first end wins";
}

TEST_F(GatesWorldTest, GatesTaken) {
  struct Case {
    const char* what;
    GatesGateDef gate;
    int armor;
    int army_after;
  };
  // All cases start from an army of 5. Dividing by 2 gives 2.5, kept as 3. With armor 25, dividing
  // by 5 would cost 4, reduced to 2.4 and taken as 2, so 3 remain.
  const Case cases[] = {
      {"divide by 1 costs nothing", GatesGateDef::Div(1), 0, 5},
      {"divide by 0 costs nothing", GatesGateDef::Div(0), 0, 5},
      {"divide by 2 keeps the ceiling", GatesGateDef::Div(2), 0, 3},
      {"armor reduces the loss: 4 x 0.6", GatesGateDef::Div(5), 25, 3},
      {"multiply by 1 gains nothing", GatesGateDef::Mul(1), 0, 5},
      {"multiply by 0 gains nothing", GatesGateDef::Mul(0), 0, 5},
      {"multiply by 2 doubles", GatesGateDef::Mul(2), 0, 10},
      {"add", GatesGateDef::Grow(7), 0, 12},
      {"a red add loses", GatesGateDef::Grow(-3), 0, 2},
      {"zero does nothing", GatesGateDef::Grow(0), 0, 5},
  };
  for (const Case& c : cases) {
    GatesWorld& w = Make({0, 0, 0, c.armor});
    Gate(w, c.gate, 0);
    // No case expects 99, so a signal that did not fire shows up even where the expected change is
    // 0.
    int change = 99;
    w.GateTaken.Connect([&](GatesGate*, int d) { change = d; });
    w.TakeRow(1);
    EXPECT_EQ(w.Army, c.army_after) << c.what;
    EXPECT_EQ(change, c.gate.Op == GatesGateOp::Add && c.gate.Value > 0 ? c.gate.Value : c.army_after - 5) << c.what;
  }
}

TEST_F(GatesWorldTest, TheShipTakesTheNearerGateOrMissesALoneOne) {
  GatesWorld& w = Make();
  // The left gate spans -8.7 to 0 and the right one 0 to 8.7. At 0.1 the ship is 4.25 from the
  // right centre and 4.45 from the left one. The gate not taken is still marked as passed.
  GatesGate& left = Gate(w, GatesGateDef::Grow(1), -4.35f, 4.35f);
  GatesGate& right = Gate(w, GatesGateDef::Grow(2), 4.35f, 4.35f);
  w.ShipX = 0.1f;  // in the gap between them
  w.TakeRow(1);
  EXPECT_TRUE(right.Taken);
  EXPECT_FALSE(left.Taken);
  EXPECT_TRUE(left.Passed);

  GatesGate& lone = Gate(w, GatesGateDef::Grow(3), -4.35f, 4.35f, 2);
  w.ShipX = 0.31f;  // 0.31 beyond its edge
  w.TakeRow(2);
  EXPECT_FALSE(lone.Taken);
  EXPECT_TRUE(lone.Passed);
  GatesGate& near = Gate(w, GatesGateDef::Grow(3), -4.35f, 4.35f, 3);
  // Together with the miss at 0.31 this pins the reach past a gate's edge between 0.29 and 0.31.
  // Each try has a row of its own, so gates of earlier rows play no part.
  w.ShipX = 0.29f;
  w.TakeRow(3);
  EXPECT_TRUE(near.Taken);
}

TEST_F(GatesWorldTest, ACrashCostsTheHitPointsLeft) {
  struct Case {
    double hp;
    int armor;
    int lost;
  };
  cfg_.ShotDamage = 0;  // the army's own shots leave the rock as it is
  // The loss is the hit points rounded up, with a tiny excess forgiven: 2.01 costs 3, but
  // 2.0000005 costs 2. Armor applies as well: 10 * 0.6 = 6. An army of 50 outlives every case.
  for (const Case& c : {Case{2.01, 0, 3}, Case{2, 0, 2}, Case{2.0000005, 0, 2}, Case{0.3, 0, 1}, Case{10, 25, 6}}) {
    level_.StartArmy = 50;
    GatesWorld& w = Make({0, 0, 0, c.armor});
    GatesRock& r = Rock(w, {0, cfg_.ShipY}, 1, 100);
    r.Hp = c.hp;
    int lost = 0;
    w.RockCrashed.Connect([&](GatesRock*, int n) { lost = n; });
    w.Tick(0);
    EXPECT_EQ(lost, c.lost) << c.hp;
    EXPECT_TRUE(w.Rocks.empty()) << "a crashed rock is gone at the cleanup of its step";
    EXPECT_EQ(w.Kills, 0) << "a crash is no kill";
  }
}

TEST_F(GatesWorldTest, RewardsOfWeaponsAndHeroes) {
  GatesWorld& w = Make();
  w.GrantReward({GatesRewardKind::Weapon, 3, false}, {});
  EXPECT_EQ(w.WeaponIndex, 3);
  w.GrantReward({GatesRewardKind::Weapon, 1, false}, {});
  EXPECT_EQ(w.WeaponIndex, 3) << "an older weapon levels the current one up";
  EXPECT_EQ(w.WeaponLevel, 1);
  // An index past the end is held to the last weapon, 4. Moving to a newer weapon also drops the
  // level gained on the old one.
  w.GrantReward({GatesRewardKind::Weapon, 99, false}, {});
  EXPECT_EQ(w.WeaponIndex, 4);
  EXPECT_EQ(w.WeaponLevel, 0);

  std::vector<int> joined;
  w.HeroJoined.Connect([&](const GatesHero& h, Vec2) { joined.push_back(h.DefIndex); });
  w.GrantReward({GatesRewardKind::Hero, 1, false}, {});
  w.GrantReward({GatesRewardKind::Hero, 0, false}, {});
  w.GrantReward({GatesRewardKind::Hero, 1, false}, {});
  // Both places are taken by now, heroes being kept in the order they joined and not by index. The
  // repeated hero 1 above raised the level of the first entry instead of adding one.
  w.GrantReward({GatesRewardKind::Hero, 5, false}, {});
  ASSERT_EQ(w.Heroes.size(), 2u);
  EXPECT_EQ(w.Heroes[0].Level, 1);
  EXPECT_EQ(w.Heroes[1].Slot, 1);
  EXPECT_EQ(joined, (std::vector<int>{1, 0, 1, 0})) << "a third hero changes nothing, the last is reported";
}

TEST_F(GatesWorldTest, DamagePeelsCellsFromTheBottom) {
  GatesWorld& w = Make();
  auto rock = w.CreateRock(1, 10);  // 9 cells
  // One more cell, so 10 cells carry 10 hit points.
  rock->Grid = std::make_unique<run::MiningGrid>(5, [] {
    run::GridCells cells;
    cells.Hp.assign(25, 0.0);
    cells.Kind.assign(25, 0);
    // The grid is 5 wide, so index = y * 5 + x: a 3 by 3 block in rows 1 to 3, plus index 2, alone
    // in row 0.
    for (int i : {6, 7, 8, 11, 12, 13, 16, 17, 18, 2}) cells.Hp[static_cast<std::size_t>(i)] = 1;
    return cells;
  }());
  rock->TotalCells = 10;
  // Each cell holds 1 point, so 7.5 removes seven cells, one in row 0 and three each in rows 1 and
  // 2, and takes half of an eighth. Three stay solid in row 3, one of them at 0.5.
  w.DamageRock(*rock, {2, 2}, 7.5f, {});
  EXPECT_EQ(rock->Grid->SolidCount(), 3);
  const auto frontier = GatesWorld::PeelCandidate(*rock->Grid, 2.5f);
  ASSERT_TRUE(frontier);
  EXPECT_NEAR(rock->Grid->Hp(rock->Grid->Index(frontier->x, frontier->y)), 0.5, 1e-6);
  // The lowest rows went first (the lone cell below, then two rows): the top row is left.
  EXPECT_FALSE(rock->Grid->IsSolid(2, 1));
  EXPECT_TRUE(rock->Grid->IsSolid(2, 3));
}

TEST_F(GatesWorldTest, SegmentsAgainstBoxes) {
  struct Case {
    Vec2 p0, p1;
    std::optional<float> t;
  };
  // The box reaches 1 to each side of the origin and t is the share of the segment at which it
  // enters. From y = -2 to 2 the edge at -1 is met after 1 of 4 units: 0.25. A start inside gives
  // 0.
  const Case cases[] = {
      {{0, -2}, {0, 2}, 0.25f}, {{-3, 0}, {3, 0}, 1.0f / 3}, {{2, -2}, {2, 2}, std::nullopt},
      {{0, 0}, {0, 5}, 0.0f},   {{0, 2}, {0, 3}, std::nullopt}, {{-2, -2}, {2, 2}, 0.25f},
  };
  for (const Case& c : cases) {
    const auto t = GatesWorld::SegmentBox(c.p0, c.p1, 1, 1);
    ASSERT_EQ(t.has_value(), c.t.has_value()) << c.p0.x << "," << c.p0.y;
    if (t) {
      EXPECT_NEAR(*t, *c.t, 1e-6f);
    }
  }
}

TEST_F(GatesWorldTest, AGeneratedLevelPlaysTheSameEveryTime) {
  const GatesConfig cfg;
  for (int number : {1, 6, 14}) {
    const GatesLevelDef level = GatesLevelGenerator::Generate(cfg, number);
    const GatesPlayfield field(cfg.FieldWidth, cfg.FieldHeight);
    struct Trace {
      GatesOutcome outcome;
      float time;
      int kills, peak, army;
      bool operator==(const Trace&) const = default;
    };
    // Each call builds its own world and steers by the step number alone, so two runs get
    // identical input. The comparison of the traces is exact, floats included.
    const auto play = [&] {
      GatesWorld w(cfg, level, field, {});
      w.Prewarm();
      int steps = 0;
      // A player weaving over the field; the run ends within its time limit.
      while (w.Outcome == GatesOutcome::Playing && steps < 60 * 40) w.Tick(std::sin(steps++ * 0.02f) * 6);
      return Trace{w.Outcome, w.Time, w.Kills, w.PeakArmy, w.Army};
    };
    const Trace a = play();
    EXPECT_NE(a.outcome, GatesOutcome::Playing) << number;
    EXPECT_LE(a.time, level.TimeLimit + GatesWorld::Step) << number;
    EXPECT_GT(a.kills, 0) << number;
    EXPECT_EQ(a, play()) << number;
  }
}

}  // namespace
}  // namespace orv::gates
