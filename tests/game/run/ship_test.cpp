// The ship's flight: steering toward cells, coasting, braking, sub-steps and the cruises.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "game/mining/player_ship.h"
#include "game/mining/reward_router.h"
#include "game/mining/ship_content.h"
#include "game/weapons/attack_config.h"
#include "run_fixture.h"

namespace orv::test {
namespace {

using run::PlayerShip;

// Flies a PlayerShip over small hand-made grids, in fixed time steps, and checks where it ends up,
// which way it faces and what its weapons and skills did. Use hands a grid to the fixture and
// points the frame and the ship at it, so a test calls it before it places the ship with SetState
// and ticks it. Speed buffs, the pause switch and the rarity colours come in through static
// handlers that a test sets for itself. Later cases load the shipped ship content, reject
// malformed content, and drive a small fake skill through energy, activity and cooldown.
float AngleOf(Vec2 v) { return std::atan2(v.y, v.x) * 57.2957795f; }
float Len(Vec2 v) { return std::sqrt(v.x * v.x + v.y * v.y); }

class ShipTest : public RunTest {
 protected:
  // A grid of `size` cells, one world unit each, centred on the origin.
  void Use(std::unique_ptr<run::MiningGrid> g) {
    // The grid moves in first because the frame takes its raw pointer and its size on the next
    // line. Assigning here also destroys the previous grid, so the frame has to be rebuilt with
    // it. Half the size as the radius makes a cell one unit wide: 16 cells span -8 to 8.
    grid = std::move(g);
    frame = run::PlanetFrame(grid.get(), static_cast<float>(grid->Size()) / 2);
    ship.Init(&frame, &credit, &energy);
  }
  bool InSolid(Vec2 world) const {
    const Vec2 c = frame.WorldToCell(world);
    // Floors before the cast, since a cast alone rounds toward zero: a cell coordinate of -0.5
    // would land in cell 0 instead of -1, outside the grid.
    return grid->IsSolid(static_cast<int>(std::floor(c.x)), static_cast<int>(std::floor(c.y)));
  }

  std::unique_ptr<run::MiningGrid> grid;
  run::PlanetFrame frame;
  CreditEconomy credit;
  EnergyEconomy energy;
  PlayerShip ship;
};

TEST_F(ShipTest, DoesNothingBeforeInit) {
  PlayerShip idle;
  idle.SetState({1, 2}, {1, 0});
  idle.Tick(0.5f);
  EXPECT_EQ(idle.Position(), (Vec2{1, 2}));
  // The muzzle sits 0.25 ahead of the position, so x = 1 with a heading of +x gives 1.25, even
  // without a frame.
  EXPECT_FLOAT_EQ(idle.MuzzlePosition().x, 1.25f) << "the muzzle leads along the heading";
}

TEST_F(ShipTest, CoastsStraightOnWhenNothingIsLeft) {
  Use(GridWith(16, {}));
  ship.SetState({0, 0}, {1, 0});
  for (int i = 0; i < 60; ++i) ship.Tick(1.0f / 60);
  // Sixty ticks of 1/60 s at 1.25 units a second add up to 1.25. An empty grid gives no target, so
  // the heading and y stay as they were.
  EXPECT_NEAR(ship.Position().x, 1.25f, 1e-3);
  EXPECT_NEAR(ship.Position().y, 0, 1e-5);
  EXPECT_FLOAT_EQ(ship.TravelBoost01(), 0);
}

TEST_F(ShipTest, FarOutsideTurnsTowardTheCentreAtTheTurnLimit) {
  Use(GridWith(16, {{8, 8, 10}}));
  ship.SetState({100, 0.5f}, {0, 1});
  ship.Tick(0.1f);
  // The centre lies to the left of a ship at x = 100 that faces up, nearly 90 degrees away. A
  // tenth of a second allows only 27 degrees of that, a rate of 270 degrees a second.
  EXPECT_NEAR(AngleOf(ship.Heading()), 90 + 27, 0.01);
}

TEST_F(ShipTest, UrgencyBrakesOnlyABuffedShip) {
  // The only cell lies behind the ship.
  for (float buff : {1.0f, 2.0f}) {
    // The lambda copies buff, because the static handler outlives this pass of the loop.
    SkillBuffs::MoveSpeedMultiplierHandler = [buff] { return buff; };
    PlayerShip s;
    Use(GridWith(32, {{16, 2, 10}}));
    // Use binds only the fixture's own ship, so this one needs its own Init, after the frame has
    // been rebuilt. A fresh ship for each buff keeps urgency from carrying over.
    s.Init(&frame, &credit, &energy);
    s.SetState(frame.CellCenterToWorld(16, 20), {0, 1});
    s.Tick(0.2f);
    if (buff > 1) {
      EXPECT_FLOAT_EQ(s.Urgency01(), 1);
      EXPECT_NEAR(s.BrakeFactor(), 0.675f, 1e-6);
    } else {
      EXPECT_FLOAT_EQ(s.Urgency01(), 0);
      EXPECT_FLOAT_EQ(s.BrakeFactor(), 1);
    }
  }
}

TEST_F(ShipTest, ATargetAlmostBehindKeepsOneTurningSide) {
  Use(GridWith(64, {}));
  std::vector<double> hp(64 * 64, 0.0);
  // A target about 170 degrees from the heading, a long way off.
  const Vec2 from = frame.CellCenterToWorld(32, 32);
  const float a = (90 + 170) * 0.0174532925f;
  // The heading is 90 degrees, so the target direction is 260. Twenty units along it from cell
  // (32, 32) comes out in cell (29, 12).
  const Vec2 tc = frame.WorldToCell(from + Vec2{std::cos(a), std::sin(a)} * 20);
  const int tx = static_cast<int>(tc.x), ty = static_cast<int>(tc.y);
  hp[static_cast<std::size_t>(tx + ty * 64)] = 10;
  SubtractiveRandom rng(1);
  // Fills the grid in place. The frame and the ship already point at this object, so no second Use
  // is needed.
  grid->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  ship.SetState(from, {0, 1});
  float last = AngleOf(ship.Heading());
  int turning = 0;
  for (int i = 0; i < 240; ++i) {
    const Vec2 to = frame.CellCenterToWorld(tx, ty) - ship.MuzzlePosition();
    const float cosv = (to.x * ship.Heading().x + to.y * ship.Heading().y) / Len(to);
    // Rounding can push the cosine just past 1 or -1, where acos gives NaN, hence the clamp. The
    // side is watched only while the target is at least 120 degrees off; nearer than that the
    // choice is no longer ambiguous.
    if (std::acos(std::clamp(cosv, -1.0f, 1.0f)) * 57.2957795f < 120) break;
    ship.Tick(1.0f / 60);
    float d = AngleOf(ship.Heading()) - last;
    // Undoes the jump of atan2 at 180 degrees: going from 179 to -179 reads as -358 and becomes
    // +2, which is still a left turn.
    if (d > 180) d -= 360;
    if (d < -180) d += 360;
    last = AngleOf(ship.Heading());
    // A step this small is rounding noise, and its sign says nothing about the side.
    if (std::fabs(d) < 1e-4f) continue;
    const int side = d > 0 ? 1 : -1;
    if (turning == 0) turning = side;
    ASSERT_EQ(side, turning) << "frame " << i;
  }
  // Without this the test would also pass for a ship that did not turn at all.
  EXPECT_NE(turning, 0);
}

// However fast the ship goes, no sub-step passes through a cell, and a pathological speed factor
// is shortened to the capped number of sub-steps instead of looping without end.
TEST_F(ShipTest, SubStepsNeverPassThroughCellsAndAreCapped) {
  for (float buff : {3.0f, 1e6f}) {
    SkillBuffs::MoveSpeedMultiplierHandler = [buff] { return buff; };
    auto g = std::make_unique<run::MiningGrid>(64);
    std::vector<double> hp(64 * 64, 0.0);
    for (int y = 0; y < 64; ++y) hp[static_cast<std::size_t>(40 + y * 64)] = 1e12;  // a wall
    SubtractiveRandom rng(1);
    g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    Use(std::move(g));
    // Asks for +x throughout, straight at the wall in column 40, from a start in column 10.
    ship.ExternalIntent = {1, 0};
    ship.SetState(frame.CellCenterToWorld(10, 30), {1, 0});
    // The longest way one tick may cover: the capped number of sub-steps, each 0.4 of a cell but
    // at least 0.01. With cells of one unit a sub-step is 0.4.
    const float longest = PlayerShip::kMaxSubSteps * std::max(0.4f * frame.CellSize(), 0.01f);
    for (int i = 0; i < 600; ++i) {
      const Vec2 before = ship.Position();
      ship.Tick(1.0f / 30);
      // Checked before InSolid, which casts the position to int; that cast is undefined for NaN or
      // infinity.
      ASSERT_TRUE(std::isfinite(ship.Position().x) && std::isfinite(ship.Position().y));
      ASSERT_FALSE(InSolid(ship.Position())) << buff << " frame " << i;
      // (Far from the planet the float positions themselves get coarse; the bound is checked nearby.)
      if (i < 10) {
        ASSERT_LE(Len(ship.Position() - before), longest * 1.01f) << buff << " frame " << i;
      }
    }
    // Only the moderate buff has a known end: after 20 seconds the ship must be pressed against
    // the wall, between columns 38 and 40.
    if (buff < 10) {
      EXPECT_LT(frame.WorldToCell(ship.Position()).x, 40);
      EXPECT_GT(frame.WorldToCell(ship.Position()).x, 38) << "it reached the wall";
    }
  }
}

TEST_F(ShipTest, Cruises) {
  Use(GridWith(32, {{16, 16, 10}}));
  ship.SetState({0, 0}, {0, 1});
  ship.BeginDepartureCruise({1, 0});
  ASSERT_TRUE(ship.IsCruising());
  ship.BeginDepartureCruise({-1, 0});  // ignored while departing
  for (int i = 0; i < 120; ++i) ship.Tick(1.0f / 60);
  EXPECT_GT(ship.Position().x, 1);
  // Zero degrees is the first call's direction. Had the second call counted, the ship would be
  // heading for 180.
  EXPECT_NEAR(AngleOf(ship.Heading()), 0, 1e-3);
  EXPECT_FLOAT_EQ(ship.TravelFxIntensity01(), 1);

  // Arrival from far off at the default speed; released near the rock and steering again.
  PlayerShip arriving;
  arriving.Init(&frame, &credit, &energy);
  arriving.SetState({0, 40}, {0, -1});
  // A speed of 0 stands for the default, which the next line reads back as FinaleDescentSpeed.
  arriving.BeginArrivalCruise({0, -1}, 0);
  EXPECT_FLOAT_EQ(arriving.CurrentCruiseSpeed(), arriving.FinaleDescentSpeed);
  int frames = 0;
  // The frame cap ends the loop if the cruise is not released, and the assertion below then
  // reports it.
  while (arriving.IsCruising() && frames < 1000) {
    arriving.Tick(1.0f / 60);
    ++frames;
  }
  ASSERT_FALSE(arriving.IsCruising());
  const float to_rock = Len(frame.CellCenterToWorld(16, 16) - arriving.Position());
  // The two bounds pin down the release distance: close enough to have arrived, yet not on top of
  // the rock.
  EXPECT_LE(to_rock, 3.2f);
  EXPECT_GT(to_rock, 2.5f);
  // A departure replaces an arrival cruise.
  arriving.BeginArrivalCruise({0, -1}, 2);
  arriving.BeginDepartureCruise({1, 0});
  EXPECT_TRUE(arriving.IsCruising());
  EXPECT_FALSE(arriving.IsArrivalCruise());
}

TEST_F(ShipTest, TicksWeaponsAndSkillsInOrder) {
  Use(GridWith(8, {}));
  struct W : run::ShipWeapon {
    std::vector<std::string>* log;
    std::string name;
    void Tick(float, PlayerShip&, const run::PlanetFrame&, CreditEconomy*) override { log->push_back(name); }
    void TickVisuals(float) override { log->push_back(name + ".fx"); }
  };
  std::vector<std::string> log;
  auto a = std::make_shared<W>();
  a->log = &log;
  a->name = "a";
  auto b = std::make_shared<W>();
  b->log = &log;
  b->name = "b";
  ship.RegisterBasicAttack(a);
  ship.AddAttack(b);
  // Adding the same weapon again must have no effect, which is why b shows up once in the log.
  ship.AddAttack(b);
  ship.Tick(0.01f);
  // Each weapon's visuals run right after its own tick, before the next weapon's turn, and the
  // basic attack goes first.
  EXPECT_EQ(log, (std::vector<std::string>{"a", "a.fx", "b", "b.fx"}));
  PlayerShip::GamePaused = [] { return true; };
  ship.Tick(0.01f);
  // The handler is static, so it is cleared before anything else ticks a ship.
  PlayerShip::GamePaused = nullptr;
  EXPECT_EQ(log.size(), 4u);
  // The basic attack is also in the list of attacks; removing it there must clear BasicAttack as
  // well.
  EXPECT_TRUE(ship.RemoveAttack(a.get()));
  EXPECT_EQ(ship.BasicAttack(), nullptr);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

class ShipContentTest : public ShipTest {};

// With the shipped tuning the ship closes in on planet 1 and its laser mines it: the credits grow.
// (The built-in avoidance weight holds it beyond its weapon's reach on a planet this dense.)
TEST_F(ShipContentTest, ShippedTuningMinesTheFirstPlanet) {
  const auto cfg = run::LoadShipConfig(std::string(ORV_SOURCE_DIR) + "/assets");
  EXPECT_EQ(cfg.HullRarityColors.size(), 5u);
  EXPECT_LT(cfg.Template.RepelStrength, 1.5f);
  run::PlanetConfig planet;
  auto g = std::make_unique<run::MiningGrid>(planet.GridSize);
  const auto built = run::BuildMainPlanet(*g, planet, 1, 1, false);
  grid = std::move(g);
  // Built by hand instead of through Use, because the radius comes from the planet's config and
  // not from half the grid size.
  frame = run::PlanetFrame(grid.get(), planet.WorldRadius);
  // Nothing calls the router directly. It gets the grid and both economies when constructed and
  // has to stay alive while the ship mines.
  run::RewardRouter router(grid.get(), &credit, &energy, 10, 1);
  run::ApplyShipTuning(cfg.Template, ship);
  ship.Init(&frame, &credit, &energy);
  // Starts just beyond the rock, one cell past the disk plus the configured offset, and facing
  // away, so the ship must first turn round.
  ship.SetState({0, cfg.SpawnYOffset + frame.CellSize() * static_cast<float>(built.DiskRadius + 1)}, {0, 1});
  weapons::AttackLoadoutConfig loadout;
  weapons::BuildAndAddAttack(loadout, ship, AttackState{AttackKind::Basic, true, 1, 1});
  for (int i = 0; i < 60 * 30; ++i) ship.Tick(1.0f / 60);
  EXPECT_GT(PlayerData::Credits().ToDouble(), 10);
  EXPECT_LT(grid->SolidCount(), 1313);
}

TEST_F(ShipContentTest, HullRarityColour) {
  run::ShipConfig cfg;
  cfg.HullRarityColors = {Color(1, 0, 0, 1), Color(0, 1, 0, 1), Color(0, 0, 1, 1)};
  // Out-of-range rarities clamp to the ends of the list: with three colours 4 becomes index 2,
  // blue, and -2 becomes index 0, red.
  EXPECT_EQ(run::ShipConfig::ResolveHullRarityColor(&cfg, 4).b, 1) << "clamped to the third";
  EXPECT_EQ(run::ShipConfig::ResolveHullRarityColor(&cfg, -2).r, 1);
  run::ShipConfig empty;
  EXPECT_EQ(run::ShipConfig::ResolveHullRarityColor(&empty, 2).g, 1) << "white";
  run::ShipConfig::GameRarityColor = [](std::int32_t) { return Color(0.5f, 0.25f, 0, 1); };
  // With no config at all the colour comes from the game's handler.
  EXPECT_EQ(run::ShipConfig::ResolveHullRarityColor(nullptr, 2).g, 0.25f);
  run::ShipConfig::GameRarityColor = nullptr;
}

TEST_F(ShipContentTest, UnreadableContentKeepsTheDefaults) {
  // Each text fails in its own way, among them an array at the top level, a string for a number,
  // and vectors or colours with too few components. A failed read must leave the config untouched.
  for (const char* text : {"", "[]", R"({"MoveSpeed":"fast"})", R"({"MuzzleLocalOffset":[1]})", R"({"HullRarityColors":[[1]]})"}) {
    run::ShipConfig cfg;
    EXPECT_FALSE(run::ReadShipConfig(text, cfg)) << text;
    EXPECT_FLOAT_EQ(cfg.Template.MoveSpeed, 1.25f) << text;
    EXPECT_TRUE(cfg.HullRarityColors.empty()) << text;
  }
  run::ShipConfig cfg;
  ASSERT_TRUE(run::ReadShipConfig(R"({"MoveSpeed":2,"MuzzleLocalOffset":[0,0.5]})", cfg));
  EXPECT_FLOAT_EQ(cfg.Template.MoveSpeed, 2);
  EXPECT_FLOAT_EQ(cfg.Template.MuzzleLocalOffset.y, 0.5f);
  // A key the text leaves out keeps its default and does not fail the read.
  EXPECT_FLOAT_EQ(cfg.Template.AttackDistance, 1.5f);
}

}  // namespace
}  // namespace orv::test

namespace orv::test {
namespace {

// Pays 30 energy for 5 s of activity, then cools for 20 s.
struct CostlySkill : ShipSkill {
  explicit CostlySkill(SkillKind k = SkillKind::IncomeMultiplier) : kind(k) {}
  SkillKind kind;
  float active = 0;
  float cooldown = 0;
  SkillKind Kind() const override { return kind; }
  float CooldownRemaining() const override { return cooldown; }
  float ActiveTimeRemaining() const override { return active; }
  float ActiveFillWindow() const override { return 5; }
  std::int32_t ActivationProgress() const override { return 0; }
  bool TryActivate(run::PlayerShip* ship, const run::PlanetFrame* planet, EnergyEconomy* energy) override {
    // TrySpend comes last, so an attempt refused for another reason costs no energy.
    if (!ship || !planet || IsActive() || IsOnCooldown() || !energy || !energy->TrySpend(30)) return false;
    active = 5;
    return true;
  }
  void Tick(float dt) override {
    if (active > 0) {
      active -= dt;
      // Time beyond the end of the activity is dropped, and the cooldown starts counting on the
      // next tick.
      if (active <= 0) active = 0, cooldown = 20;
    } else if (cooldown > 0) {
      cooldown = std::max(0.0f, cooldown - dt);
    }
  }
  // Ends the activity without starting a cooldown, unlike running out in Tick.
  void CancelActive() override { active = 0; }
  void RestoreState(float, float, float, std::int32_t, run::PlayerShip*, const run::PlanetFrame*,
                    EnergyEconomy*) override {}
};

TEST_F(ShipTest, SkillActivationSpendsEnergyAndReports) {
  Use(GridWith(8, {{1, 1, 5}}));
  int reports = 0;
  // Two listeners of the one signal and the tracking hook.
  ScopedConnection quests = SkillActivations::Activated.Connect([&] { ++reports; });
  ScopedConnection onboarding = SkillActivations::Activated.Connect([&] { ++reports; });
  GameTracking::Installed.skill_activated = [&] { ++reports; };
  auto skill = std::make_shared<CostlySkill>();
  ship.AddSkill(skill);
  EXPECT_FALSE(ship.TryActivateSkill(1)) << "an index equal to the skill count";
  EXPECT_FALSE(ship.TryActivateSkill(-1));
  EXPECT_FALSE(ship.TryActivateSkill(0)) << "not enough energy";
  EXPECT_EQ(reports, 0);
  PlayerData::AwardEnergy(50);
  EXPECT_TRUE(ship.TryActivateSkill(0));
  // One activation reaches both listeners and the hook, once each. The three refused attempts
  // before it reported nothing.
  EXPECT_EQ(reports, 3);
  EXPECT_EQ(PlayerData::Energy(), 20);
  EXPECT_TRUE(skill->IsActive());
  EXPECT_FALSE(ship.TryActivateSkill(0)) << "while active";
  // Six seconds outlast the 5 of activity but only begin the 20 of cooldown, leaving about 19.
  for (int i = 0; i < 60 * 6; ++i) ship.Tick(1.0f / 60);
  EXPECT_FALSE(skill->IsActive());
  EXPECT_TRUE(skill->IsOnCooldown());
}

TEST_F(ShipTest, SkillsFireByKindWhateverTheirPlaceInTheList) {
  Use(GridWith(8, {{1, 1, 5}}));
  auto speed = std::make_shared<CostlySkill>(SkillKind::MoveSpeed);
  auto income = std::make_shared<CostlySkill>(SkillKind::IncomeMultiplier);
  ship.AddSkill(speed);
  ship.AddSkill(income);
  PlayerData::AwardEnergy(100);
  // Income is second in the list, so firing by position would have started the speed skill.
  EXPECT_TRUE(ship.TryActivateSkill(SkillKind::IncomeMultiplier));
  EXPECT_TRUE(income->IsActive());
  EXPECT_FALSE(speed->IsActive());
  // 70 energy is left, enough for another activation, so the refusal comes from the missing kind
  // and not from the price.
  EXPECT_FALSE(ship.TryActivateSkill(SkillKind::CapitalYield)) << "a kind the ship does not hold";
  EXPECT_EQ(ship.FindSkill(SkillKind::MoveSpeed), speed.get());
}

}  // namespace
}  // namespace orv::test
