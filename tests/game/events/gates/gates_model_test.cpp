// The gates runner's tuning, upgrade formulas, playfield, seeded generator and level generator:
// the worked values every device must reproduce, and the rules each level keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "game/events/gates/gates_config.h"
#include "game/events/gates/gates_level_generator.h"
#include "game/events/gates/gates_random.h"

namespace orv::gates {
namespace {

// Seeds and draws are fixed as literal values because levels are generated on each device from
// them; a change to the mixing or the draw order would change every level. The state after
// construction differs from the seed, so the constructor mixes it once more.
TEST(GatesRandom, ReproducesTheLevelsSeedsAndDraws) {
  EXPECT_EQ(GatesRandom::Seed(1, 3, 27262), 0xBA39294A8F5F4042ull);
  GatesRandom first(GatesRandom::Seed(1, 3, 27262));
  EXPECT_EQ(first.State(), 0xB6E18C7369E797CAull);
  EXPECT_FLOAT_EQ(first.Value(), 0.27610707f);
  EXPECT_FLOAT_EQ(first.Value(), 0.038321972f);
  EXPECT_FLOAT_EQ(first.Value(), 0.15503001f);

  struct Case {
    int level;
    std::uint64_t seed;
    float first_draw;
  };
  for (const Case& c : {Case{2, 0x710B5607E0E95463ull, 0.0161975f}, Case{10, 0x79D0A8B2A302E31Aull, 0.3495977f}}) {
    EXPECT_EQ(GatesRandom::Seed(c.level, 3, 27262), c.seed) << c.level;
    GatesRandom r(c.seed);
    EXPECT_NEAR(r.Value(), c.first_draw, 1e-7f) << c.level;
  }
}

TEST(GatesRandom, RangesAndWeightedPicks) {
  GatesRandom a(42), b(42);
  // The upper bound is excluded, so Range(2, 4) gives 2 or 3, picked by the lowest bit of one
  // draw. Both generators share a seed and advance once per round, which keeps them in step.
  for (int i = 0; i < 64; ++i) EXPECT_EQ(a.Range(2, 4), 2 + static_cast<int>(b.NextULong() & 1));
  // An empty range answers its minimum without a draw.
  const auto before = a.State();
  // Leaving the state alone matters for reproducibility: an extra draw here would shift every
  // value drawn later in the same level.
  EXPECT_EQ(a.Range(5, 5), 5);
  EXPECT_EQ(a.Range(7, 3), 7);
  EXPECT_EQ(a.State(), before);
  const float none[] = {0, -1, 0};
  // With no positive weight the answer is index 0, again without a draw. Negative weights count as
  // none.
  EXPECT_EQ(a.PickWeighted(none), 0);
  EXPECT_EQ(a.State(), before);
  const float some[] = {0, 1, 0, 2, 0};
  std::set<int> seen;
  for (int i = 0; i < 500; ++i) seen.insert(a.PickWeighted(some));
  // Only indexes 1 and 3 have a weight. Entries of weight 0 are not picked, even at the ends of
  // the table.
  EXPECT_EQ(seen, (std::set<int>{1, 3}));
  for (int i = 0; i < 500; ++i) {
    const float v = a.Value();
    ASSERT_GE(v, 0.0f);
    ASSERT_LT(v, 1.0f);
  }
}

TEST(GatesUpgrades, CostsOfBothTracks) {
  const GatesConfig cfg;
  // The table fits 10 x 1.15^(level - 1), rounded: 11.5 gives 12, 13.2 gives 13. The fire rate
  // track grows the same way from 15. Levels count from 1, hence the index level - 1.
  const int drones[] = {10, 12, 13, 15, 17, 20, 23, 27, 31, 35, 40, 47, 54, 62, 71, 81, 94, 108, 124, 142, 164, 188, 216, 249, 286};
  const int fire[] = {15, 17, 20, 23, 26, 30, 35, 40, 46, 53, 61, 70, 80, 92, 106, 122, 140, 161, 186, 213, 245, 282, 325, 373, 429};
  int drones_total = 0, fire_total = 0;
  for (int level = 1; level <= 25; ++level) {
    EXPECT_EQ(GatesUpgrades::Cost(cfg, GatesUpgradeTrack::StartingDrones, level), drones[level - 1]) << level;
    EXPECT_EQ(GatesUpgrades::Cost(cfg, GatesUpgradeTrack::Damage, level), drones[level - 1]) << level;
    EXPECT_EQ(GatesUpgrades::Cost(cfg, GatesUpgradeTrack::FireRate, level), fire[level - 1]) << level;
    // Armor shares the price table of drones and damage; it is checked through the sum of all 25
    // levels.
    drones_total += GatesUpgrades::Cost(cfg, GatesUpgradeTrack::Armor, level);
    fire_total += GatesUpgrades::Cost(cfg, GatesUpgradeTrack::FireRate, level);
  }
  EXPECT_EQ(drones_total, 2129);
  EXPECT_EQ(fire_total, 3190);
}

TEST(GatesUpgrades, MultipliersSharesAndLosses) {
  const GatesConfig cfg;
  // The fields stand in the order drones, damage, fire rate, armor.
  GatesUpgradeLevels full{25, 25, 25, 25};
  EXPECT_FLOAT_EQ(GatesUpgrades::DamageMul(cfg, full), 3.0f);
  EXPECT_FLOAT_EQ(GatesUpgrades::FireRateMul(cfg, full), 2.0f);
  EXPECT_FLOAT_EQ(GatesUpgrades::DamageMul(cfg, {}), 1.0f);
  EXPECT_FLOAT_EQ(GatesUpgrades::ArmorShare(cfg, full), 0.4f);
  // 25 levels give 0.4, or 0.016 each, so 100 levels would give 1.6; the share stops at 1.
  EXPECT_FLOAT_EQ(GatesUpgrades::ArmorShare(cfg, {0, 0, 0, 100}), 1.0f) << "the armor level is not capped, its share is";
  EXPECT_EQ(GatesUpgrades::StartBonus(cfg, {3, 0, 0, 0}), 3);
  EXPECT_EQ(GatesUpgrades::StartBonus(cfg, {-2, 0, 0, 0}), 0);
  struct Loss {
    float share;
    int loss, kept;
  };
  // The share is taken off the loss, but a real loss keeps at least 1: a share of 1 on 50 still
  // leaves 1, while a loss of 0 stays 0. Half of 5 is 2.5 and becomes 2, not 3.
  for (const Loss& l : {Loss{0.4f, 1, 1}, Loss{0.4f, 10, 6}, Loss{0, 10, 10}, Loss{0.4f, 0, 0}, Loss{1, 50, 1},
                        Loss{0.5f, 5, 2}})
    EXPECT_EQ(GatesUpgrades::ReducedLoss(l.share, l.loss), l.kept) << l.share << " of " << l.loss;
  EXPECT_EQ((GatesUpgradeLevels{1, 2, 3, 4}).Text(), "D1/Dm2/F3/A4");
  GatesUpgradeLevels u;
  u.Set(static_cast<GatesUpgradeTrack>(7), 5);
  EXPECT_EQ(u.Armor, 5) << "any track above 2 is Armor";
  EXPECT_EQ(u.Total(), 5);
}

TEST(GatesUpgrades, GreedyAndTheLevelPlansAssumedUpgrades) {
  const GatesConfig cfg;
  EXPECT_EQ(GatesUpgrades::Greedy(cfg, 9), (GatesUpgradeLevels{}));
  // Three tracks cost 10 at their first level. On equal prices the earlier track wins, so the
  // drones get it; a budget of 9 buys nothing.
  EXPECT_EQ(GatesUpgrades::Greedy(cfg, 10), (GatesUpgradeLevels{1, 0, 0, 0}));
  struct Plan {
    int level;
    float spend;
    GatesUpgradeLevels levels;
  };
  // At level 30 the budget of 43.2 buys drones, damage and armor at 10 each, then the second drone
  // level at 12: 42 spent, and the rest buys nothing. At level 26 the 4.8 is below the cheapest
  // price, so the plan is empty.
  const Plan plans[] = {{20, 0, {}},          {26, 4.8f, {}},           {27, 10.8f, {1, 0, 0, 0}},
                        {30, 43.2f, {2, 1, 0, 1}}, {34, 120, {4, 3, 0, 3}}, {40, 307.2f, {6, 6, 3, 5}},
                        {50, 811.2f, {10, 10, 7, 10}}};
  for (const Plan& p : plans) {
    EXPECT_NEAR(GatesUpgrades::ExpectedSpend(cfg, p.level), p.spend, 1e-3f) << p.level;
    EXPECT_EQ(GatesUpgrades::Expected(cfg, p.level), p.levels) << p.level << ": " << GatesUpgrades::Expected(cfg, p.level).Text();
  }
}

TEST(GatesConfig, LookupsClampTheirIndex) {
  GatesConfig cfg;
  // An index past the end gives the last entry and a negative one the first. Once the lists are
  // empty, the lookups still answer with a default record.
  EXPECT_EQ(cfg.Weapon(99).Style, GatesShotStyle::Chain);
  EXPECT_EQ(cfg.Weapon(-3).Style, GatesShotStyle::Single);
  EXPECT_EQ(cfg.Hero(5).NameKey, "Events.Gates.Hero.Lance");
  EXPECT_EQ(cfg.Weapon(2).NameKey(), "Content.Gates.Weapon.Lance");
  cfg.Weapons.clear();
  cfg.Heroes.clear();
  EXPECT_EQ(cfg.Weapon(0).Rays, 1) << "a fresh record";
  EXPECT_EQ(cfg.Hero(1).NameKey, "Events.Gates.Hero.Bolt");
}

TEST(GatesPlayfield, FitsTheFieldInTheFreeArea) {
  // The field is centred on x = 0 and starts at y = 0, so a width of 18 reaches from -9 to 9 and
  // the top lies at 32.
  GatesPlayfield field(18, 32);
  EXPECT_FLOAT_EQ(field.Left(), -9);
  EXPECT_FLOAT_EQ(field.Top(), 32);
  GatesCamera camera;
  // A safe area without size is the whole screen: 720 x 1280, 8% top and 7% bottom kept free.
  field.FitCamera(camera, {720, 1280}, Rect(0, 0, 0, 0), 0.08f, 0.07f, 0);
  // Keeping 15% free leaves 1088 pixels. Height allows 1088 / 32 = 34 pixels per unit and width
  // 720 / 18 = 40; the smaller one wins, so the field is 612 pixels wide with equal margins on
  // both sides.
  const float avail = 1280 - 0.08f * 1280 - 0.07f * 1280;
  EXPECT_FLOAT_EQ(field.PixelsPerUnit(), std::min(720.0f / 18, avail / 32));
  EXPECT_FLOAT_EQ(field.ScreenRect().width, 18 * field.PixelsPerUnit());
  EXPECT_NEAR(field.ScreenRect().x + field.ScreenRect().width / 2, 360, 1e-3);
  EXPECT_NEAR(field.ScreenRect().y + field.ScreenRect().height / 2, 0.07f * 1280 + avail / 2, 1e-3);
  EXPECT_FLOAT_EQ(camera.OrthographicHalfHeight, 1280 / (2 * field.PixelsPerUnit()));
  // The same with the safe area given: the same fit.
  GatesPlayfield same(18, 32);
  GatesCamera c2;
  same.FitCamera(c2, {720, 1280}, Rect(0, 0, 720, 1280), 0.08f, 0.07f, 0);
  EXPECT_FLOAT_EQ(same.PixelsPerUnit(), field.PixelsPerUnit());
  EXPECT_FLOAT_EQ(c2.Position.y, camera.Position.y);
}

TEST(GatesLevelGenerator, DifficultyAndTheArmyAtTheBoss) {
  const GatesConfig cfg;
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, 1), 0);
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, -4), 0) << "below 1 counts as 1";
  // The base curve rises from 0 at level 1 towards 1. Every fifth level gets 0.12 on top and the
  // one after it loses 0.06: level 5 is about 0.095 + 0.12 = 0.215, level 6 about 0.118 - 0.06 =
  // 0.058. Level 500 would pass 1 and is held there.
  const auto base = [&](int l) { return 1.0f - ::expf(static_cast<float>(1 - l) / 40.0f); };
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, 4), base(4));
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, 5), base(5) + 0.12f);
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, 6), base(6) - 0.06f);
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, 10), base(10) + 0.12f);
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, 11), base(11) - 0.06f);
  EXPECT_FLOAT_EQ(GatesLevelGenerator::Difficulty(cfg, 500), 1);
  EXPECT_FLOAT_EQ(GatesLevelGenerator::TargetArmyAtBoss(cfg, 1), 70);
  EXPECT_GT(GatesLevelGenerator::TargetArmyAtBoss(cfg, 200), 150 + 0.25f * 150);
}

TEST(GatesLevelGenerator, TheSameNumberGivesTheSameLevel) {
  const GatesConfig cfg;
  for (int level : {1, 2, 7, 12, 27, 60}) {
    const GatesLevelDef a = GatesLevelGenerator::Generate(cfg, level);
    EXPECT_EQ(a, GatesLevelGenerator::Generate(cfg, level)) << level;
    EXPECT_TRUE(std::is_sorted(a.Spawns.begin(), a.Spawns.end(),
                               [](const GatesSpawn& x, const GatesSpawn& y) { return x.Time < y.Time; }))
        << level;
    for (const GatesSpawn& s : a.Spawns) {
      // Hit points and position are checked for rocks only; gate rows use other fields of the same
      // record.
      if (s.Kind != GatesSpawnKind::Rock) continue;
      EXPECT_GE(s.Hp, 1) << level;
      EXPECT_EQ(s.Hp, std::nearbyint(s.Hp)) << level;
      EXPECT_LE(std::fabs(s.X), cfg.FieldWidth / 2) << level;
    }
    EXPECT_GE(a.Boss.Hp, 5) << level;
    EXPECT_GT(a.Boss.Speed, 0) << level;
  }
  GatesConfig other = cfg;
  // The generator version feeds into the level, so raising it changes the levels of every number
  // tried here. Number 0 is treated as level 1.
  other.GeneratorVersion = 4;
  for (int level : {1, 9, 30}) EXPECT_NE(GatesLevelGenerator::Generate(other, level), GatesLevelGenerator::Generate(cfg, level)) << level;
  EXPECT_EQ(GatesLevelGenerator::Generate(cfg, 0), GatesLevelGenerator::Generate(cfg, 1));
}

TEST(GatesLevelGenerator, TheFirstLevelTeachesWithoutTricks) {
  const GatesConfig cfg;
  const GatesLevelDef l = GatesLevelGenerator::Generate(cfg, 1);
  EXPECT_EQ(l.Level, 1);
  EXPECT_EQ(l.StartArmy, 5);
  EXPECT_EQ(l.TimeLimit, 30);
  EXPECT_FLOAT_EQ(l.Difficulty, 0);
  // The speed is (32 + 1 - 6.5) / 3.6, about 7.36 units per second.
  EXPECT_FLOAT_EQ(l.ScrollSpeed, (32 + 1 - 6.5f) / 3.6f);
  EXPECT_EQ(l.Boss.MinionInterval, 0);
  int rows = 0;
  for (const GatesSpawn& s : l.Spawns) {
    if (s.Kind == GatesSpawnKind::GateRow) {
      ++rows;
      EXPECT_TRUE(s.Shape == GatesRowShape::LeftOnly || s.Shape == GatesRowShape::RightOnly);
      // A one-sided row has a gate on one side only, so the side that is present is chosen before
      // its operation and value are read.
      const GatesGateDef& g = s.Shape == GatesRowShape::RightOnly ? s.Right : s.Left;
      EXPECT_EQ(g.Op, GatesGateOp::Add);
      EXPECT_GT(g.Value, 0);
      continue;
    }
    EXPECT_FALSE(s.Cover);
    EXPECT_FALSE(s.Reward.Mystery);
    EXPECT_NE(s.Reward.Kind, GatesRewardKind::Weapon);
    EXPECT_NE(s.Reward.Kind, GatesRewardKind::Hero);
    EXPECT_LE(s.RockRadius, cfg.RockRadii[1]) << "no big rocks";
  }
  EXPECT_GE(rows, 2);
  // The plan opens with a prize row (two rocks) and then a gate row.
  ASSERT_GE(l.Spawns.size(), 3u);
  EXPECT_EQ(l.Spawns[0].Kind, GatesSpawnKind::Rock);
  EXPECT_EQ(l.Spawns[1].Kind, GatesSpawnKind::Rock);
  EXPECT_EQ(l.Spawns[2].Kind, GatesSpawnKind::GateRow);
}

TEST(GatesLevelGenerator, ContentArrivesAtItsLevel) {
  const GatesConfig cfg;
  // Each call generates the level afresh and asks whether at least one spawn matches, so a single
  // cover rock is enough for the checks on levels 4 to 20.
  const auto has = [&](int level, auto pred) {
    const GatesLevelDef l = GatesLevelGenerator::Generate(cfg, level);
    return std::any_of(l.Spawns.begin(), l.Spawns.end(), pred);
  };
  const auto weapon = [](const GatesSpawn& s) { return s.Reward.Kind == GatesRewardKind::Weapon; };
  const auto cover = [](const GatesSpawn& s) { return s.Cover; };
  EXPECT_FALSE(has(1, weapon));
  EXPECT_TRUE(has(2, weapon)) << "a weapon prize from level 2";
  EXPECT_FALSE(has(3, cover));
  for (int level = 4; level <= 20; ++level) EXPECT_TRUE(has(level, cover)) << level;
  EXPECT_GT(GatesLevelGenerator::Generate(cfg, 2).Boss.MinionInterval, 0);
  // Levels up to 26 plan without upgrades; later ones with the assumed set (more boss HP).
  EXPECT_EQ(GatesUpgrades::Expected(cfg, 26), GatesUpgradeLevels{});
}

}  // namespace
}  // namespace orv::gates
