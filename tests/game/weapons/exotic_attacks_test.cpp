// The exotic weapons: the build they read from the player's stars and evolutions (or a preview's
// fixed one), one-at-a-time firing, the strike kit, the photon cascade's lattice and finishers, the
// ion cage's cages, lattice, chain and shock, the prism lattice's lines and sweep, the gravity claw's
// grip, rings, slam and shards, the solar scythe's blades, cuts and burn rings, and the damage
// each deals against the figure it shows.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>

#include "game/seams/supernova_hooks.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/exotic_attack.h"
#include "game/weapons/gravity_claw_attack.h"
#include "game/weapons/ion_cage_attack.h"
#include "game/weapons/photon_cascade_attack.h"
#include "game/weapons/prism_lattice_attack.h"
#include "game/weapons/solar_scythe_attack.h"
#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::ExoticFxKit;
using weapons::GravityClawAttack;
using weapons::IonCageAttack;
using weapons::PhotonCascadeAttack;
using weapons::PrismLatticeAttack;
using weapons::SolarScytheAttack;
using weapons::SolarScytheFx;

class ExoticAttacksTest : public WeaponsTest {
 protected:
  void SetUp() override {
    WeaponsTest::SetUp();
    Clear();
  }
  void TearDown() override {
    Clear();
    WeaponsTest::TearDown();
  }
  static void Clear() {
    weapons::SupernovaCellFx::Clear();
    ExoticFxKit::Clear();
    ExoticHooks::StarsHandler = nullptr;
    ExoticHooks::EvolutionHandler = nullptr;
    ExoticHooks::EvolutionStarHandler = nullptr;
    weapons::WeaponFeedback::CameraShake = nullptr;
  }
  // The player's state as the hooks answer it.
  void Player(std::int32_t stars, std::int32_t evo1, std::int32_t evo2) {
    ExoticHooks::StarsHandler = [stars](std::int32_t) { return stars; };
    ExoticHooks::EvolutionHandler = [evo1, evo2](std::int32_t, std::int32_t tier) { return tier < 1 ? evo1 : evo2; };
  }
  double TotalLost() const {
    double lost = 0;
    for (int i = 0; i < grid->Size() * grid->Size(); ++i) lost += grid->MaxHp(i) - grid->Hp(i);
    return lost;
  }
  void Run(weapons::Attack& a, float seconds, float dt = 1.0f / 60) {
    for (float t = 0; t < seconds; t += dt) a.Tick(dt, ship, frame, nullptr);
  }
  // A weapon of the kind at a high level, in a fixed build when evolutions are given.
  template <typename T>
  static std::shared_ptr<T> Built(std::int32_t evo1, std::int32_t evo2) {
    static const weapons::AttackLoadoutConfig loadout;
    auto a = std::dynamic_pointer_cast<T>(loadout.Get(T::kKind)->Build());
    a->SetLevel(400);
    if (evo1 || evo2) a->LockBuild(5, evo1, evo2);
    return a;
  }
  static std::shared_ptr<PhotonCascadeAttack> Cascade(std::int32_t evo1 = 0, std::int32_t evo2 = 0) {
    return Built<PhotonCascadeAttack>(evo1, evo2);
  }
  static std::shared_ptr<IonCageAttack> Cage(std::int32_t evo1 = 0, std::int32_t evo2 = 0) {
    return Built<IonCageAttack>(evo1, evo2);
  }
  static std::shared_ptr<PrismLatticeAttack> Prism(std::int32_t evo1 = 0, std::int32_t evo2 = 0) {
    return Built<PrismLatticeAttack>(evo1, evo2);
  }
  static std::shared_ptr<GravityClawAttack> Claw(std::int32_t evo1 = 0, std::int32_t evo2 = 0) {
    return Built<GravityClawAttack>(evo1, evo2);
  }
  static std::shared_ptr<SolarScytheAttack> Scythe(std::int32_t evo1 = 0, std::int32_t evo2 = 0) {
    return Built<SolarScytheAttack>(evo1, evo2);
  }
  // The blades spawned by the last shot, in spawn order.
  static std::vector<const SolarScytheFx*> LiveBlades(const SolarScytheAttack& a) {
    std::vector<const SolarScytheFx*> out;
    for (const auto& f : a.Blades())
      if (f.Alive) out.push_back(&f);
    return out;
  }
  // Rock below row `top` (the planet's centre inside it), open space above.
  void MakeGround(int size, int top, double hp) {
    std::vector<std::tuple<int, int, double>> cells;
    for (int y = 0; y < top; ++y)
      for (int x = 0; x < size; ++x) cells.emplace_back(x, y, hp);
    grid = GridWith(size, cells);
    frame = run::PlanetFrame(grid.get(), static_cast<float>(size) / 2);
  }
  // Cells struck so far, by index.
  std::set<int> Struck() const {
    std::set<int> out;
    for (int i = 0; i < grid->Size() * grid->Size(); ++i)
      if (grid->Hp(i) < grid->MaxHp(i)) out.insert(i);
    return out;
  }
};

TEST_F(ExoticAttacksTest, TheBuildFollowsTheStarsAndTheEvolutionsTheyOpen) {
  struct Case { std::int32_t stars, evo1, evo2, star, want1, want2; };
  for (const auto [stars, evo1, evo2, star, want1, want2] :
       {Case{0, 0, 0, 1, 0, 0}, Case{1, 0, 0, 1, 0, 0}, Case{2, 0, 0, 2, 0, 0}, Case{2, 2, 1, 2, 0, 0},
        Case{3, 2, 0, 3, 2, 0}, Case{4, 1, 2, 4, 1, 0}, Case{5, 1, 2, 5, 1, 2}, Case{5, 7, -1, 5, 2, 0}}) {
    Player(stars, evo1, evo2);
    auto a = Cascade();
    EXPECT_EQ(a->ExoticStar(), star) << stars;
    EXPECT_EQ(a->Evo1(), want1) << stars << "/" << evo1;
    EXPECT_EQ(a->Evo2(), want2) << stars << "/" << evo2;
  }
}

TEST_F(ExoticAttacksTest, APreviewBuildIsKeptAgainstThePlayersState) {
  Player(5, 1, 1);
  struct Case { std::int32_t star, evo1, evo2, want_star, want1, want2; };
  for (const auto [star, evo1, evo2, want_star, want1, want2] :
       {Case{4, 2, 1, 4, 2, 1}, Case{0, 5, -3, 1, 2, 0}, Case{-7, 0, 2, 1, 0, 2}}) {
    auto a = Cascade();
    a->LockBuild(star, evo1, evo2);
    a->SetLevel(401);  // re-applies the star spec
    EXPECT_EQ(a->ExoticStar(), want_star);
    EXPECT_EQ(a->Evo1(), want1);
    EXPECT_EQ(a->Evo2(), want2);
  }
}

TEST_F(ExoticAttacksTest, FlightSideTurnsOnlyPastAQuarter) {
  struct Case { Vec2 heading, inward; int side; };
  for (const auto [heading, inward, side] :
       {Case{{0, 1}, {0, 1}, 1}, Case{{1, 0}, {0, 1}, -1}, Case{{-1, 0}, {0, 1}, 1},
        Case{{0.24f, 0.97f}, {0, 1}, 1}, Case{{0.26f, 0.96f}, {0, 1}, -1}})
    EXPECT_EQ(weapons::ExoticAttack::FlightSide(heading, inward), side) << heading.x << "," << heading.y;
}

TEST_F(ExoticAttacksTest, OneShotAtATimeRestsAWholePeriodAfterItsEffect) {
  MakeFullGrid(48, 1e9);
  PlaceMuzzle({24.5f, 24.5f});
  auto a = Cascade();
  const float dt = 1.0f / 120;
  a->Tick(dt, ship, frame, nullptr);
  EXPECT_TRUE(a->EffectActive());  // the first tick fires
  EXPECT_TRUE(a->HasLiveAction());
  EXPECT_FLOAT_EQ(a->CooldownProgress01(), 1);
  EXPECT_EQ(sounds, 1);
  EXPECT_GT(a->DesiredFramingRadius(), 0);
  const float period = 1 / a->LiveFireRate(&ship);
  float t = 0, ended_at = -1;
  int fires = 1;
  bool was = true;
  for (; t < 6; t += dt) {
    a->Tick(dt, ship, frame, nullptr);
    const bool now = a->EffectActive();
    if (now && !was) {
      ++fires;
      EXPECT_GE(t - ended_at, period - 2 * dt);
    }
    if (!now && was) ended_at = t;
    was = now;
  }
  EXPECT_GE(fires, 2);
  EXPECT_EQ(sounds, fires);
}

TEST_F(ExoticAttacksTest, NothingFiresWithoutATarget) {
  MakeGrid(32, {{2, 2, 10}});
  PlaceMuzzle({28.5f, 28.5f});
  auto a = Cascade();
  Run(*a, 1.0f);
  EXPECT_FALSE(a->HasLiveAction());
  EXPECT_TRUE(a->SpawnPoints().empty());
  EXPECT_EQ(sounds, 0);
  EXPECT_DOUBLE_EQ(Lost(2, 2), 0);
}

TEST_F(ExoticAttacksTest, AHitBreaksOnlyWhatItsDamageUsesUp) {
  MakeGrid(8, {{3, 3, 10}, {4, 3, 10}});
  EXPECT_FALSE(ExoticFxKit::Hit(frame, 3, 3, 4, ExoticFxKit::Lime, 1));
  EXPECT_DOUBLE_EQ(Lost(3, 3), 4);
  EXPECT_TRUE(ExoticFxKit::Hit(frame, 3, 3, 6, ExoticFxKit::Lime, 1));
  EXPECT_FALSE(ExoticFxKit::Hit(frame, 3, 3, 6, ExoticFxKit::Lime, 1));  // already broken: nothing drawn
  EXPECT_FALSE(ExoticFxKit::Hit(frame, -1, 3, 6, ExoticFxKit::Lime, 1));
  EXPECT_EQ(weapons::SupernovaCellFx::Lights().size(), 2u);
}

TEST_F(ExoticAttacksTest, ABlastStrikesItsRaggedDiscTheSameWayForTheSameSeed) {
  MakeFullGrid(16, 1000);
  ExoticFxKit::Blast(frame, {8, 8}, 0, 5, 11);
  EXPECT_EQ(Struck(), (std::set<int>{grid->Index(8, 8)}));  // radius 0: the centre alone

  MakeFullGrid(16, 1000);
  ExoticFxKit::Blast(frame, {8, 8}, 2.5f, 5, 11);
  const auto first = Struck();
  MakeFullGrid(16, 1000);
  weapons::ImpactMarks marks;
  ExoticFxKit::Blast(frame, {8, 8}, 2.5f, 5, 11, &marks);
  EXPECT_EQ(Struck(), first);
  EXPECT_GT(first.size(), 9u);
  for (int i : first) EXPECT_DOUBLE_EQ(grid->MaxHp(i) - grid->Hp(i), 5);  // the full damage once
  EXPECT_EQ(marks.Made(), 1u);
}

TEST_F(ExoticAttacksTest, ThePreviewGridNeverShakesTheCamera) {
  int shakes = 0;
  weapons::WeaponFeedback::CameraShake = [&](float) { ++shakes; };
  MakeFullGrid(8, 10);
  ExoticFxKit::Shake(frame, 0.1f);
  grid->Detached = true;
  ExoticFxKit::Shake(frame, 0.1f);
  EXPECT_EQ(shakes, 1);
}

TEST_F(ExoticAttacksTest, TheCascadesBuildsCountTheirBeamsAndNodes) {
  struct Case { std::int32_t evo1, evo2, rows; float step; std::int32_t beams, nodes; bool purge, burst; };
  for (const auto [evo1, evo2, rows, step, beams, nodes, purge, burst] :
       {Case{0, 0, 3, 2.2f, 12, 10, false, false}, Case{1, 0, 5, 1.35f, 30, 21, false, false},
        Case{2, 0, 5, 2.2f, 30, 21, false, false}, Case{1, 1, 5, 1.35f, 30, 21, true, false},
        Case{2, 2, 5, 2.2f, 30, 21, false, true}}) {
    auto a = Cascade(evo1, evo2);
    EXPECT_EQ(a->BuildRows, rows) << evo1 << evo2;
    EXPECT_FLOAT_EQ(a->Step, step) << evo1 << evo2;
    EXPECT_EQ(a->Segments(), beams) << evo1 << evo2;
    EXPECT_EQ(a->Nodes(), nodes) << evo1 << evo2;
    EXPECT_EQ(a->Purge, purge);
    EXPECT_EQ(a->NodeBurst, burst);
  }
  auto base = Cascade();
  EXPECT_FLOAT_EQ(base->Duration(), 0.07f * 3 + 0.14f);
  EXPECT_FLOAT_EQ(base->ReachCells(), 6.6f);
  auto burst = Cascade(2, 2);
  EXPECT_FLOAT_EQ(burst->ReachCells(), 11 + 1.4f);
  EXPECT_FLOAT_EQ(burst->Duration(), 0.07f * 5 + 0.14f + 0.05f * 6);
}

TEST_F(ExoticAttacksTest, EveryCellIsStruckOnceByTheFirstBeamAndThePurgeStrikesAgain) {
  MakeFullGrid(64, 1e9);
  PlaceMuzzle({32.5f, 20.5f});
  for (const bool purge : {false, true}) {
    MakeFullGrid(64, 1e9);
    auto a = Cascade(0, purge ? 1 : 0);
    SetDamage(*a, 7);
    const double hit = a->Damage();
    a->Tick(1.0f / 60, ship, frame, nullptr);
    ASSERT_TRUE(a->EffectActive());
    const auto& fx = a->Effect();
    std::set<std::pair<int, int>> seen;
    for (const auto& c : fx.Cuts) EXPECT_TRUE(seen.insert({c.X, c.Y}).second) << c.X << "," << c.Y;
    for (std::size_t i = 1; i < fx.Cuts.size(); ++i) EXPECT_LE(fx.Cuts[i - 1].At, fx.Cuts[i].At);
    EXPECT_EQ(fx.Sweep.empty(), !purge);
    while (a->EffectActive()) a->Tick(1.0f / 60, ship, frame, nullptr);
    // Each beam cell took one hit; with the purge, the cells under the bar took a second one.
    std::map<int, int> hits;
    for (const auto& c : fx.Cuts) hits[grid->Index(c.X, c.Y)] += 1;
    for (const auto& c : fx.Sweep) hits[grid->Index(c.X, c.Y)] += 1;
    for (const auto& [i, n] : hits) EXPECT_NEAR(grid->MaxHp(i) - grid->Hp(i), n * hit, 1e-3 * hit) << i;
    EXPECT_NEAR(TotalLost(), static_cast<double>(fx.Cuts.size() + fx.Sweep.size()) * hit, 1e-3 * hit);
    if (purge) {
      int twice = 0;
      for (const auto& [i, n] : hits) twice += n == 2;
      EXPECT_GT(twice, 0);
    }
  }
}

TEST_F(ExoticAttacksTest, TheLatticeKeepsItsAngleAndRowsWithinBounds) {
  struct Case { float split, want_deg; std::int32_t rows, want_rows; };
  for (const auto [split, want_deg, rows, want_rows] :
       {Case{5, 10, 3, 3}, Case{75, 60, 3, 3}, Case{32, 32, 12, 8}}) {
    MakeFullGrid(96, 1e9);
    PlaceMuzzle({48.5f, 20.5f});
    auto a = Cascade();
    a->Tuning.SplitDegrees = split;
    a->Tuning.Rows = rows;
    a->SetLevel(400);
    a->Tick(1.0f / 60, ship, frame, nullptr);
    ASSERT_TRUE(a->EffectActive());
    const auto& fx = a->Effect();
    const float angle = std::acos(std::clamp(Vec2::Dot(fx.Left, fx.Right), -1.0f, 1.0f)) * 57.29578f / 2;
    EXPECT_NEAR(angle, want_deg, 0.01f) << split;
    EXPECT_EQ(fx.Rows, want_rows);
  }
}

TEST_F(ExoticAttacksTest, NodeBurstsFireRowByRowFromTheApex) {
  MakeFullGrid(64, 1e9);
  PlaceMuzzle({32.5f, 20.5f});
  auto a = Cascade(0, 2);
  a->Tick(1.0f / 240, ship, frame, nullptr);
  ASSERT_TRUE(a->EffectActive());
  const auto& fx = a->Effect();
  int last = 0;
  while (a->EffectActive()) {
    a->Tick(1.0f / 240, ship, frame, nullptr);
    EXPECT_GE(fx.NodeRowsFired, last);
    EXPECT_LE(fx.NodeRowsFired - last, 2);
    last = fx.NodeRowsFired;
  }
  EXPECT_EQ(last, fx.Rows + 1);
  EXPECT_EQ(a->Impacts().Made(), static_cast<std::uint64_t>(a->Nodes()));  // one burst per node
}

TEST_F(ExoticAttacksTest, TheCagesBuildsFollowTheEvolutions) {
  struct Case { std::int32_t evo1, evo2, sides; float radius; std::int32_t cages, lines, shock, bury; };
  for (const auto [evo1, evo2, sides, radius, cages, lines, shock, bury] :
       {Case{0, 0, 3, 3.2f, 1, 0, 0, 2}, Case{1, 0, 6, 3.2f, 1, 0, 0, 3}, Case{2, 0, 3, 3.2f, 3, 0, 0, 2},
        Case{1, 1, 6, 3.2f, 1, 9, 0, 3}, Case{2, 1, 3, 3.2f, 3, 3, 0, 2}, Case{1, 2, 6, 3.2f, 1, 0, 2, 3}}) {
    auto a = Cage(evo1, evo2);
    EXPECT_EQ(a->Sides, sides) << evo1 << evo2;
    EXPECT_FLOAT_EQ(a->Radius, radius) << evo1 << evo2;
    EXPECT_EQ(a->Cages, cages) << evo1 << evo2;
    EXPECT_EQ(a->LatticeLines(), lines) << evo1 << evo2;
    EXPECT_EQ(a->Shock, shock) << evo1 << evo2;
    EXPECT_EQ(a->BuryCells(), bury) << evo1 << evo2;
  }
  auto chain = Cage(2, 0);
  EXPECT_FLOAT_EQ(chain->ReachCells(), 3.2f + 3.2f * 1 * 1.7f);
  EXPECT_FLOAT_EQ(chain->Duration(), (0.35f + 0.55f + 0.13f) + 2 * (0.4f + 0.13f));
}

TEST_F(ExoticAttacksTest, TheOutlineIsNegativeInsideAndZeroOnTheEdge) {
  const Vec2 apex{0, 1};
  struct Case { Vec2 q; int sides; float radius, want; };
  for (const auto [q, sides, radius, want] :
       {Case{{0, 0}, 3, 3, -3}, Case{{0, 3}, 3, 3, 0}, Case{{0, -1.5f}, 3, 3, 0}, Case{{0, -2.5f}, 3, 3, 1},
        Case{{0, 2}, 6, 2, 0}, Case{{1.7320508f, 0}, 6, 2, 0}, Case{{0, 1}, 6, 2, -0.8660254f}})
    EXPECT_NEAR(weapons::IonCageFx::OutlineOf(q, apex, sides, radius), want, 1e-4f) << q.x << "," << q.y << " " << sides;
}

TEST_F(ExoticAttacksTest, TheCollapseHitsEveryCellInsideOnceAndTheLinesStrikeBeforeIt) {
  for (const std::int32_t evo2 : {0, 1}) {
    MakeFullGrid(48, 1e9);
    PlaceMuzzle({24.5f, 10.5f});
    auto a = Cage(0, evo2);
    SetDamage(*a, 7);
    const double hit = a->Damage();
    a->Tick(1.0f / 60, ship, frame, nullptr);
    ASSERT_TRUE(a->EffectActive());
    const auto& fx = a->Effect();
    const auto inside = fx.Inside;
    std::map<int, int> line_hits;
    for (int k = 0; k < fx.Lines; ++k)
      for (const run::Cell c : fx.LineCells[static_cast<std::size_t>(k)]) line_hits[grid->Index(c.x, c.y)] += 1;
    ASSERT_GE(inside.size(), 13u);  // the triangle covers 13.3 cells
    while (a->EffectActive()) a->Tick(1.0f / 60, ship, frame, nullptr);
    for (const run::Cell c : inside) {
      const int i = grid->Index(c.x, c.y);
      EXPECT_NEAR(Lost(c.x, c.y), (1 + line_hits[i]) * hit, 1e-3 * hit) << c.x << "," << c.y;
    }
    EXPECT_NEAR(TotalLost(), static_cast<double>(Struck().size() + [&] {
      std::size_t n = 0;
      for (const auto& [i, k] : line_hits) n += static_cast<std::size_t>(k);
      return n;
    }()) * hit, 1e-3 * hit);
    if (evo2 == 1) {
      int crossed = 0;  // the medians meet at the centre
      for (const auto& [i, k] : line_hits) crossed += k >= 2;
      EXPECT_GT(crossed, 0);
    }
  }
}

TEST_F(ExoticAttacksTest, ChainedCagesSpreadBothWaysAlongTheSurface) {
  MakeFullGrid(96, 1e9);
  PlaceMuzzle({48.5f, 10.5f});
  auto a = Cage(2, 0);
  a->Tuning.ChainCount = 4;
  a->SetLevel(400);
  a->Tick(1.0f / 60, ship, frame, nullptr);
  ASSERT_TRUE(a->EffectActive());
  const auto& fx = a->Effect();
  std::vector<float> offsets;
  Vec2 last{-1000, -1000};
  while (a->EffectActive()) {
    if ((fx.Centre - last).sqrMagnitude() > 0.01f && fx.CageShown) {
      last = fx.Centre;
      offsets.push_back(Vec2::Dot(fx.Centre - fx.FirstCentre, fx.Tangent) / (fx.Radius * weapons::IonCageFx::ChainStep));
    }
    a->Tick(1.0f / 60, ship, frame, nullptr);
  }
  ASSERT_EQ(offsets.size(), 4u);
  const float want[] = {0, 1, -1, 2};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_NEAR(offsets[i], want[i], 0.15f) << i;
}

TEST_F(ExoticAttacksTest, TheShockRingsCellsBandByBandAndHoldsTheEffectUntilItsLastRing) {
  MakeFullGrid(48, 1e9);
  PlaceMuzzle({24.5f, 10.5f});
  auto a = Cage(0, 2);
  a->Tick(1.0f / 60, ship, frame, nullptr);
  const auto& fx = a->Effect();
  bool saw_shock = false;
  while (a->EffectActive()) {
    a->Tick(1.0f / 240, ship, frame, nullptr);
    if (fx.ShockLive) {
      saw_shock = true;
      EXPECT_TRUE(a->EffectActive());
      for (int k = 0; k < fx.ShockRings; ++k)
        for (const run::Cell c : fx.Rings[static_cast<std::size_t>(k)]) {
          const float d = fx.OutlineOf(weapons::wmath::CellCentre(c) - fx.ShockCentre, fx.ShockApex, fx.Sides, fx.Radius);
          EXPECT_GT(d, 0.15f + static_cast<float>(k) - 1e-4f);
          EXPECT_LE(d, 1.15f + static_cast<float>(k) + 1e-4f);
        }
    }
  }
  EXPECT_TRUE(saw_shock);
  EXPECT_EQ(fx.ShockNext, fx.ShockRings);  // every ring fired before the effect ended
}

TEST_F(ExoticAttacksTest, ThePrismLaysItsLinesFromTheNearSideInTurn) {
  MakeFullGrid(48, 1e9);
  struct Case { std::int32_t evo1, evo2; std::vector<int> offsets; float grid_end; std::int32_t each_way; };
  for (const auto& [evo1, evo2, offsets, grid_end, each_way] :
       {Case{0, 0, {-4, -1, 2}, 0.42f, 3}, Case{0, 2, {-4, -1, 2, -3, 0, 3}, 0.96f, 3},
        Case{1, 0, {-4, -2, 0, 2, 4}, 0.70f, 5}, Case{2, 0, {-6, -3, 0, 3, 6}, 0.70f, 5}}) {
    MakeFullGrid(48, 1e9);
    auto a = Prism(evo1, evo2);
    EXPECT_EQ(a->LinesEachWay(), each_way);
    a->Fire(weapons::AttackOrigin::AtPoint(World({24.5f, -3}), {}), 0, ship, frame, nullptr);
    ASSERT_TRUE(a->EffectActive());
    const auto& fx = a->Effect();
    ASSERT_EQ(fx.Schedule.size(), 2 * offsets.size()) << evo1 << evo2;
    for (std::size_t i = 0; i < offsets.size(); ++i) {
      EXPECT_FALSE(fx.Schedule[2 * i].Down);
      EXPECT_TRUE(fx.Schedule[2 * i + 1].Down);
      EXPECT_EQ(fx.Schedule[2 * i].Offset, offsets[i]) << i;
      EXPECT_EQ(fx.Schedule[2 * i + 1].Offset, offsets[i]) << i;
      EXPECT_NEAR(fx.Schedule[2 * i + 1].At - fx.Schedule[2 * i].At, 0.07f, 1e-5f);
    }
    EXPECT_NEAR(fx.GridEnd, grid_end, 1e-4f) << evo1 << evo2;
  }
}

TEST_F(ExoticAttacksTest, ThePrismTurnsItsColumnsOnlyForAClearlyLeftwardAim) {
  struct Case { Vec2 from; int sx, sy; };
  // A lone cell at (10, 10): the origin's offset sets the inward direction.
  for (const auto [from, sx, sy] :
       {Case{{10.5f + 2.0f, 10.5f - 9.798f}, 1, 1}, Case{{10.5f + 4.0f, 10.5f - 9.165f}, -1, 1},
        Case{{10.5f, 20.5f}, 1, -1}}) {
    MakeGrid(32, {{10, 10, 1e9}});
    auto a = Prism();
    a->Fire(weapons::AttackOrigin::AtPoint(World(from), {}), 0, ship, frame, nullptr);
    ASSERT_TRUE(a->EffectActive());
    EXPECT_EQ(a->Effect().Sx, sx) << from.x << "," << from.y;
    EXPECT_EQ(a->Effect().Sy, sy) << from.x << "," << from.y;
  }
}

TEST_F(ExoticAttacksTest, APrismPassStrikesACrossingOnceAndTheSweepRunsCornerToCorner) {
  for (const bool sweep : {false, true}) {
    MakeFullGrid(48, 1e9);
    auto a = Prism(0, sweep ? 1 : 0);
    SetDamage(*a, 7);
    const double hit = a->Damage();
    a->Fire(weapons::AttackOrigin::AtPoint(World({24.5f, -3}), {}), 0, ship, frame, nullptr);
    ASSERT_TRUE(a->EffectActive());
    const auto& fx = a->Effect();
    const run::Cell c = fx.Centre;
    const int h = fx.Half;
    while (a->EffectActive()) a->Tick(1.0f / 120, ship, frame, nullptr);
    // The near corner lies on the first row and the first column: one hit for the pass.
    EXPECT_NEAR(Lost(c.x - h, c.y - h), (sweep ? 2 : 1) * hit, 1e-3 * hit);
    // The far corner lies on no line; only the sweep reaches it, as its last diagonal.
    EXPECT_NEAR(Lost(c.x + h, c.y + h), (sweep ? 1 : 0) * hit, 1e-3 * hit);
    if (sweep) {
      EXPECT_EQ(fx.SweepReached, 2 * h + 1);
    }
    EXPECT_NEAR(fx.EndedAt, fx.DoneAt, 1.0f / 120 + 1e-4f);
  }
}

TEST_F(ExoticAttacksTest, TheClawsBuildsSetItsSquareThrowShardsRingsAndReach) {
  // Cells per shot is the rate model's figure: targets per second over shots per second (the square,
  // the slam's ragged disc of about 20.06 cells, 4.2 per shard and the ring's 16 or 24, at a fill of
  // 0.85).
  struct Case {
    std::int32_t evo1, evo2, half;
    bool slam;
    std::int32_t shards, rings;
    Vec2 box;
    float up, ahead, reach, duration, cells;
  };
  for (const Case& c : {Case{0, 0, 1, false, 0, 0, {2, 3}, 3.5f, 0, 2, 1.02f, 7.65f},
                        Case{1, 0, 1, true, 0, 0, {2, 5}, 3.5f, 8.5f, 8.5f, 1.08f, 24.704f},
                        Case{2, 0, 2, false, 0, 0, {3, 5}, 4.5f, 0, 3, 1.02f, 21.25f},
                        Case{1, 1, 1, true, 4, 0, {5.1f, 7.6f}, 3.5f, 8.5f, 8.5f, 1.38f, 39.025f},
                        Case{2, 1, 2, false, 6, 0, {5.1f, 8.6f}, 4.5f, 0, 5.1f, 1.32f, 42.732f},
                        Case{0, 2, 1, false, 0, 1, {3, 4}, 3.5f, 0, 3, 1.02f, 21.25f},
                        Case{2, 2, 2, false, 0, 1, {4, 6}, 4.5f, 0, 4, 1.02f, 41.65f}}) {
    const auto a = Claw(c.evo1, c.evo2);
    const std::string at = std::to_string(c.evo1) + "/" + std::to_string(c.evo2);
    EXPECT_EQ(a->Half, c.half) << at;
    EXPECT_EQ(a->Slam, c.slam) << at;
    EXPECT_EQ(a->Shards, c.shards) << at;
    EXPECT_EQ(a->Rings, c.rings) << at;
    EXPECT_NEAR(a->ReachBox().x, c.box.x, 1e-4f) << at;
    EXPECT_NEAR(a->ReachBox().y, c.box.y, 1e-4f) << at;
    EXPECT_NEAR(a->ReachUp(), c.up, 1e-4f) << at;
    EXPECT_NEAR(a->ReachAhead(), c.ahead, 1e-4f) << at;
    EXPECT_NEAR(a->ReachCells(), c.reach, 1e-4f) << at;
    EXPECT_NEAR(a->Duration(), c.duration, 1e-4f) << at;
    EXPECT_NEAR(a->ComputeEffectiveTargetsPerSecond() * (a->Duration() + a->NominalRestSeconds()), c.cells, 2e-3f) << at;
  }
  auto ringless = std::dynamic_pointer_cast<GravityClawAttack>(weapons::AttackLoadoutConfig().Get(AttackKind::GravityClaw)->Build());
  ringless->Tuning.CollapseRings = 0;
  ringless->LockBuild(5, 0, 2);
  EXPECT_EQ(ringless->Rings, 1);
}

// Ship above flat ground flying +x: the square is gripped ahead of the aimed cell, every cell of it
// is hit once, the broken ones form the chunk, and the shot runs lock, lift and crush to its end.
TEST_F(ExoticAttacksTest, TheGripStrikesTheSquareAheadOnceAndLiftsOnlyWhatBroke) {
  struct Case { double hp; std::size_t taken; float ends_by; };
  for (const auto [hp, taken, ends_by] : {Case{7, 9, 1.05f}, Case{1e9, 0, 0.5f}}) {
    MakeGround(48, 44, hp);
    PlaceMuzzle({24.5f, 44.6f}, {1, 0});
    auto a = Claw();
    SetDamage(*a, 7);
    const double hit = a->Damage();
    a->Tick(1.0f / 60, ship, frame, nullptr);
    ASSERT_TRUE(a->EffectActive());
    const auto& fx = a->Effect();
    EXPECT_GT(fx.Center.x, 25);  // ahead of the aimed column
    EXPECT_DOUBLE_EQ(TotalLost(), 0);  // nothing before the grip
    float t = 1.0f / 60;
    while (a->EffectActive() && t < 3) {
      a->Tick(1.0f / 60, ship, frame, nullptr);
      t += 1.0f / 60;
    }
    EXPECT_LE(t, ends_by) << hp;
    EXPECT_EQ(fx.Taken.size(), taken) << hp;
    for (int dy = -1; dy <= 1; ++dy)
      for (int dx = -1; dx <= 1; ++dx)
        EXPECT_NEAR(Lost(fx.Center.x + dx, fx.Center.y + dy), std::min(hit, hp), 1e-6 * hit) << dx << "," << dy;
    EXPECT_NEAR(TotalLost(), 9 * std::min(hit, hp), 1e-6 * hit) << hp;
  }
}

// The chunk keeps each block's own colour (read before the grip broke it, a little toward lime) and
// outlines only its rim, the sides whose neighbour stayed in the rock; without a planet view it is
// plain.
TEST_F(ExoticAttacksTest, TheChunkKeepsEachBlocksColourAndOutlinesItsRim) {
  for (const bool looked : {true, false}) {
    MakeGround(48, 44, 7);
    PlaceMuzzle({24.5f, 44.6f}, {1, 0});
    auto a = Claw();
    SetDamage(*a, 7);
    auto hook = looked ? ExoticFxKit::CellLook.Install([this](const run::MiningGrid* g, int x, int y, Color& fill,
                                                              Color& flash) {
      if (g != grid.get() || !g->IsSolid(x, y)) return false;
      fill = {static_cast<float>(x) / 64, static_cast<float>(y) / 64, 0, 1};
      flash = {0, 0, 1, 1};
      return true;
    })
                       : HookHandle{};
    a->Tick(1.0f / 60, ship, frame, nullptr);
    const auto& fx = a->Effect();
    const run::Cell c = fx.Center;
    while (!fx.Gripped && a->EffectActive()) a->Tick(1.0f / 60, ship, frame, nullptr);
    ASSERT_EQ(fx.Taken.size(), 9u) << looked;
    ASSERT_EQ(fx.TakenColour.size(), 9u);
    ASSERT_EQ(fx.TakenEdges.size(), 9u);
    const Color plain = weapons::wmath::Toward(ExoticFxKit::Dark, ExoticFxKit::Lime, 0.55f);
    for (std::size_t i = 0; i < 9; ++i) {
      const run::Cell t = fx.Taken[i];
      const Color want = looked ? weapons::wmath::Toward({static_cast<float>(t.x) / 64, static_cast<float>(t.y) / 64, 0, 1},
                                                         ExoticFxKit::Lime, 0.2f)
                                : plain;
      EXPECT_NEAR(fx.TakenColour[i].r, want.r, 1e-5f) << i;
      EXPECT_NEAR(fx.TakenColour[i].g, want.g, 1e-5f) << i;
      const int dx = t.x - c.x, dy = t.y - c.y;
      const int want_edges = (dx == -1 ? 1 : 0) | (dx == 1 ? 2 : 0) | (dy == -1 ? 4 : 0) | (dy == 1 ? 8 : 0);
      EXPECT_EQ(fx.TakenEdges[i], want_edges) << dx << "," << dy;
    }
    if (looked) {
      EXPECT_NEAR(fx.EdgeColour.r, 0.65f, 1e-5f);  // the flash moved toward white
    }
  }
}

TEST_F(ExoticAttacksTest, CollapseRingsStrikeTheBorderAroundTheSquareAndAFizzleStrikesNone) {
  struct Case { double hp; double ring_hit; };
  for (const auto [hp, ring_hit] : {Case{7, 7}, Case{1e9, 0}}) {
    MakeGround(48, 44, hp);
    PlaceMuzzle({24.5f, 44.6f}, {1, 0});
    auto a = Claw(0, 2);
    SetDamage(*a, 7);
    a->Tick(1.0f / 60, ship, frame, nullptr);
    const run::Cell c = a->Effect().Center;
    for (int i = 0; i < 180 && a->EffectActive(); ++i) a->Tick(1.0f / 60, ship, frame, nullptr);
    for (int dy = -3; dy <= 3; ++dy)
      for (int dx = -3; dx <= 3; ++dx) {
        const int x = c.x + dx, y = c.y + dy;
        if (y >= 44) continue;
        const int ring = std::max(std::abs(dx), std::abs(dy));
        const double want = ring <= 1 ? std::min(a->Damage(), hp) : ring == 2 ? ring_hit : 0;
        EXPECT_NEAR(Lost(x, y), want, 1e-6 * want + 1e-9) << hp << " " << dx << "," << dy;
      }
  }
}

// The slam throws the chunk to the side of the square away from the ship, whichever way it heads.
TEST_F(ExoticAttacksTest, TheSlamLandsOnTheFarSideFromTheShip) {
  struct Case { float muzzle_x; Vec2 heading; };
  for (const auto [muzzle_x, heading] : {Case{24.5f, {1, 0}}, Case{24.5f, {-1, 0}}}) {
    MakeGround(64, 44, 7);
    PlaceMuzzle({muzzle_x, 44.6f}, heading);
    auto a = Claw(1, 0);
    SetDamage(*a, 7);
    a->Tick(1.0f / 60, ship, frame, nullptr);
    const auto& fx = a->Effect();
    Run(*a, 0.3f);
    ASSERT_TRUE(fx.Gripped);
    const float ship_x = frame.WorldToCell(ship.Position()).x;
    const float square_x = static_cast<float>(fx.Center.x) + 0.5f;
    ASSERT_GE(std::abs(square_x - ship_x), 1.0f);
    EXPECT_GT((static_cast<float>(fx.SlamCell.x) - square_x) * (square_x - ship_x), 0) << heading.x;
    const double before = TotalLost();
    Run(*a, 1.0f);
    EXPECT_GT(TotalLost(), before) << heading.x;  // the blast where it lands
    EXPECT_FALSE(a->EffectActive());
  }
}

// Shards leave after the crush and the shot lasts until the last has landed and blasted.
TEST_F(ExoticAttacksTest, ShardsHoldTheShotUntilTheLastLands) {
  MakeGround(64, 44, 7);
  PlaceMuzzle({30.5f, 44.6f}, {1, 0});
  auto a = Claw(0, 1);
  SetDamage(*a, 7);
  const auto& fx = a->Effect();
  float t = 0;
  bool out = false;
  double at_crush = -1;
  for (; t < 3; t += 1.0f / 60) {
    a->Tick(1.0f / 60, ship, frame, nullptr);
    if (fx.Finished && at_crush < 0) at_crush = TotalLost();
    out = out || fx.ShardsOut;
    if (!a->EffectActive()) break;
  }
  ASSERT_TRUE(out);
  EXPECT_GT(t, 1.02f);  // past the crush
  EXPECT_LT(t, 1.35f);
  for (int i = 0; i < fx.ShardCount; ++i) EXPECT_TRUE(fx.Shards[static_cast<std::size_t>(i)].Landed);
  EXPECT_GT(TotalLost(), at_crush);
}

TEST_F(ExoticAttacksTest, TheClawLetsGoWhenThePlanetGoes) {
  MakeGround(48, 44, 7);
  PlaceMuzzle({24.5f, 44.6f}, {1, 0});
  auto a = Claw();
  a->Tick(1.0f / 60, ship, frame, nullptr);
  ASSERT_TRUE(a->EffectActive());
  MakeGround(48, 44, 7);  // a new planet, before the grip
  a->Tick(1.0f / 60, ship, frame, nullptr);
  EXPECT_FALSE(a->EffectActive());
  Run(*a, 0.3f);  // the old grip never lands on the new rock
  EXPECT_DOUBLE_EQ(TotalLost(), 0);
}

// Inside solid rock with a fill of one, the damage dealt per second is the figure shown, for every
// kind and build (the window ends part way through a shot, cages seat on whole cells and the node
// blasts' ragged rims vary with the seed).
TEST_F(ExoticAttacksTest, ShownDpsEqualsDealtDamageForEachKindAndBuild) {
  struct Case { AttackKind kind; std::int32_t evo1, evo2; };
  for (const auto [kind, evo1, evo2] :
       {Case{AttackKind::PhotonCascade, 0, 0}, Case{AttackKind::PhotonCascade, 1, 0},
        Case{AttackKind::PhotonCascade, 2, 1}, Case{AttackKind::PhotonCascade, 2, 2}, Case{AttackKind::IonCage, 0, 0},
        Case{AttackKind::IonCage, 1, 0}, Case{AttackKind::IonCage, 2, 0}, Case{AttackKind::IonCage, 1, 1},
        Case{AttackKind::IonCage, 0, 2}, Case{AttackKind::PrismLattice, 0, 0}, Case{AttackKind::PrismLattice, 1, 1},
        Case{AttackKind::PrismLattice, 2, 2}, Case{AttackKind::SolarScythe, 0, 0}, Case{AttackKind::SolarScythe, 1, 0},
        Case{AttackKind::SolarScythe, 2, 0}, Case{AttackKind::SolarScythe, 0, 1}, Case{AttackKind::SolarScythe, 0, 2},
        Case{AttackKind::SolarScythe, 1, 1}, Case{AttackKind::SolarScythe, 2, 2}}) {
    MakeFullGrid(128, 1e12);
    PlaceMuzzle({64.5f, 30.5f});
    std::shared_ptr<weapons::Attack> a;
    if (kind == AttackKind::PhotonCascade) {
      auto c = Cascade(evo1, evo2);
      c->Tuning.AreaFillFactor = 1;
      a = c;
    } else if (kind == AttackKind::IonCage) {
      auto c = Cage(evo1, evo2);
      c->Tuning.AreaFillFactor = 1;
      a = c;
    } else if (kind == AttackKind::PrismLattice) {
      auto c = Prism(evo1, evo2);
      c->Tuning.AreaFillFactor = 1;
      a = c;
    } else {
      auto c = Scythe();
      c->Tuning.AreaFillFactor = 1;
      c->LockBuild(5, evo1, evo2);  // rebuilt after the tuning changed
      a = c;
    }
    const float seconds = 30;
    if (kind == AttackKind::SolarScythe) {
      // The blade is a thin ring around the muzzle, so the cells it covers depend on where in its
      // cell the muzzle sits; the ship drifts across the cell as it does in flight.
      for (float t = 0; t < seconds; t += 1.0f / 60) {
        PlaceMuzzle({64 + std::fmod(0.37f + 0.618f * t, 1.0f), 30 + std::fmod(0.11f + 0.414f * t, 1.0f)});
        a->Tick(1.0f / 60, ship, frame, nullptr);
      }
    } else {
      Run(*a, seconds);
    }
    const double dealt = TotalLost() / seconds;
    const double shown = a->EffectiveDps(&ship);
    EXPECT_NEAR(dealt / shown, 1.0, 0.08) << weapons::Attack::NameOf(kind) << evo1 << evo2 << " dealt " << dealt
                                          << " shown " << shown;
  }
}

// The claw's figure counts the cells it breaks: in fresh rock that gives way to one hit and with a
// fill of one, what each shot grips, slams, scatters and rings is what it deals, for every build.
TEST_F(ExoticAttacksTest, TheClawsShownDpsIsWhatItsShotsDeal) {
  struct Case { std::int32_t evo1, evo2; };
  for (const auto [evo1, evo2] :
       {Case{0, 0}, Case{2, 0}, Case{1, 0}, Case{0, 1}, Case{0, 2}, Case{1, 1}, Case{2, 1}, Case{2, 2}}) {
    auto a = Claw(evo1, evo2);
    a->Tuning.AreaFillFactor = 1;
    a->LockBuild(5, evo1, evo2);  // rebuilt after the tuning changed
    MakeFullGrid(256, a->Damage());
    PlaceMuzzle({20.5f, 30.5f});
    const float seconds = 12;
    // The ship flies on over fresh rock between shots, as it does in a run, far enough that no
    // shot lands where an earlier one broke the rock.
    float x = 20.5f;
    bool was = false;
    for (float t = 0; t < seconds; t += 1.0f / 60) {
      a->Tick(1.0f / 60, ship, frame, nullptr);
      if (was && !a->EffectActive()) PlaceMuzzle({x += 20, 30.5f});
      was = a->EffectActive();
    }
    const double dealt = TotalLost() / seconds;
    const double shown = a->EffectiveDps(&ship);
    EXPECT_NEAR(dealt / shown, 1.0, 0.08) << evo1 << evo2 << " dealt " << dealt << " shown " << shown;
  }
}

TEST_F(ExoticAttacksTest, TheScythesBuildsSetItsBladeBurnEchoesAndReach) {
  struct Case { std::int32_t evo1, evo2; float radius, half; bool twin; std::int32_t burn, echoes; float reach; };
  for (const auto [evo1, evo2, radius, half, twin, burn, echoes, reach] :
       {Case{0, 0, 5, 0.55f, false, 0, 0, 5.55f}, Case{1, 0, 5, 0.55f, true, 0, 0, 8.05f},
        Case{2, 0, 7.5f, 0.95f, false, 0, 0, 8.45f}, Case{0, 1, 5, 0.55f, false, 2, 0, 7.55f},
        Case{1, 2, 5, 0.55f, true, 0, 2, 8.05f}, Case{2, 1, 7.5f, 0.95f, false, 2, 0, 10.45f}}) {
    auto a = Scythe();
    a->LockBuild(5, evo1, evo2);
    EXPECT_FLOAT_EQ(a->Radius, radius) << evo1 << evo2;
    EXPECT_FLOAT_EQ(a->HalfThickness, half) << evo1 << evo2;
    EXPECT_EQ(a->Twin, twin) << evo1 << evo2;
    EXPECT_EQ(a->Burn, burn) << evo1 << evo2;
    EXPECT_EQ(a->Echoes, echoes) << evo1 << evo2;
    EXPECT_FLOAT_EQ(a->ReachCells(), reach) << evo1 << evo2;
    EXPECT_FLOAT_EQ(a->ReachBox().y, std::max(2.0f, reach - 1.5f)) << evo1 << evo2;
    EXPECT_FALSE(a->OneAtATime());
  }
  // Counts tuned to nothing still give one ring and one echo.
  auto a = Scythe();
  a->Tuning.BurnCells = 0;
  a->Tuning.EchoCount = -3;
  a->LockBuild(5, 0, 1);
  EXPECT_EQ(a->Burn, 1);
  a->LockBuild(5, 0, 2);
  EXPECT_EQ(a->Echoes, 1);
}

// Echo blades fan out to both sides and start one after another, sweeping in turn; the twin runs
// further out, the other way and a little later; the next shot starts the other way round.
TEST_F(ExoticAttacksTest, TheScythesBladesFanTwinAndAlternate) {
  MakeGround(64, 30, 1e12);
  PlaceMuzzle({32.5f, 30.6f});  // straight above the surface: the target lies along (0, -1)
  const float fan = 26 * weapons::wmath::kDegToRad;
  auto angle_of = [](const SolarScytheFx* f) { return std::atan2(f->Centre.x, -f->Centre.y); };
  {
    auto a = Scythe(0, 2);
    a->Tick(1.0f / 60, ship, frame, nullptr);
    const auto blades = LiveBlades(*a);
    ASSERT_EQ(blades.size(), 3u);
    struct Want { float turn, delay, direction; };
    const Want want[] = {{0, 0, 1}, {fan, 0.16f, -1}, {-fan, 0.32f, 1}};
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_NEAR(angle_of(blades[i]), want[i].turn, 1e-3f) << i;
      EXPECT_FLOAT_EQ(blades[i]->Delay, want[i].delay) << i;
      EXPECT_FLOAT_EQ(blades[i]->Direction, want[i].direction) << i;
      EXPECT_FLOAT_EQ(blades[i]->Radius, 5) << i;
      EXPECT_EQ(blades[i]->Kick, i == 0) << i;
    }
    // The plain cooldown runs while the blades are in flight; the next shot flips the directions.
    EXPECT_TRUE(a->HasLiveAction());
    EXPECT_LT(a->CooldownProgress01(), 1);
    const float period = 1 / a->LiveFireRate(&ship);
    Run(*a, period);
    const SolarScytheFx* newest = nullptr;
    for (const SolarScytheFx* f : LiveBlades(*a))
      if (f->Kick && (!newest || f->Age < newest->Age)) newest = f;
    ASSERT_NE(newest, blades[0]);
    ASSERT_NE(newest, nullptr);
    EXPECT_LT(newest->Age, period);
    EXPECT_FLOAT_EQ(newest->Direction, -1);
  }
  {
    auto a = Scythe(1, 0);
    a->Tick(1.0f / 60, ship, frame, nullptr);
    const auto blades = LiveBlades(*a);
    ASSERT_EQ(blades.size(), 2u);
    EXPECT_FLOAT_EQ(blades[1]->Radius, 7.5f);
    EXPECT_FLOAT_EQ(blades[1]->Direction, -blades[0]->Direction);
    EXPECT_FLOAT_EQ(blades[1]->Delay, 0.07f);
    EXPECT_FALSE(blades[1]->Kick);
    EXPECT_NEAR(angle_of(blades[1]), angle_of(blades[0]), 1e-5f);
  }
}

TEST_F(ExoticAttacksTest, TheScythesSpanIsBoundedAndItsOuterEdgeBelongsToTheBand) {
  struct Case { float span_deg, want_deg; };
  for (const auto [span_deg, want_deg] : {Case{10, 20}, Case{72, 72}, Case{170, 150}}) {
    auto a = Scythe();
    a->Tuning.HalfSpanDegrees = span_deg;
    EXPECT_FLOAT_EQ(a->HalfSpanRadians(), want_deg * weapons::wmath::kDegToRad) << span_deg;
  }
  // Cells straight below the pivot at 4, 5, 6 and 7 cells: 5 is the band's outer edge.
  MakeGrid(32, {{16, 11, 10}, {16, 10, 10}, {16, 9, 10}, {16, 12, 10}});
  PlaceMuzzle({16.5f, 16.5f});
  ship.AttackDistance = 10;
  auto a = Scythe();
  a->Tuning.RadiusCells = 4.5f;
  a->Tuning.HalfThicknessCells = 0.5f;
  a->LockBuild(5, 0, 1);
  a->Tick(1.0f / 60, ship, frame, nullptr);
  const auto blades = LiveBlades(*a);
  ASSERT_EQ(blades.size(), 1u);
  const SolarScytheFx& f = *blades[0];
  auto has = [](const std::vector<SolarScytheFx::Cut>& cuts, int y) {
    return std::any_of(cuts.begin(), cuts.end(), [y](const auto& c) { return c.Y == y; });
  };
  EXPECT_TRUE(has(f.Band, 12));
  EXPECT_TRUE(has(f.Band, 11));
  EXPECT_FALSE(has(f.Rings[0], 11));
  EXPECT_TRUE(has(f.Rings[0], 10));
  EXPECT_TRUE(has(f.Rings[1], 9));
  EXPECT_EQ(f.Band.size(), 2u);
}

// The tip strikes the band in angle order, each cell once; without rings the blade ends in the frame
// its sweep ends, with rings once the last has burnt, and only the first blade shakes the camera,
// once, as its tip crosses the centre.
TEST_F(ExoticAttacksTest, TheScytheCutsUpToItsTipThenBurnsItsRings) {
  int shakes = 0;
  weapons::WeaponFeedback::CameraShake = [&](float) { ++shakes; };
  for (const std::int32_t evo2 : {0, 1}) {
    shakes = 0;
    MakeFullGrid(64, 1e12);
    PlaceMuzzle({32.5f, 32.5f});
    auto a = Scythe(0, evo2);
    const float dt = 1.0f / 240;
    a->Tick(dt, ship, frame, nullptr);
    const SolarScytheFx& f = a->Blades().at(0);
    ASSERT_TRUE(f.Alive);
    ASSERT_GT(f.Band.size(), 10u);
    EXPECT_TRUE(std::is_sorted(f.Band.begin(), f.Band.end(), [](auto& p, auto& q) { return p.Angle < q.Angle; }));
    float ended_at = -1;
    for (float t = 0; t < 0.6f && ended_at < 0; t += dt) {
      a->Tick(dt, ship, frame, nullptr);
      if (f.SweepEnd < 0) {
        for (const auto& c : f.Band)
          EXPECT_EQ(Lost(c.X, c.Y) > 0, c.Angle <= f.Tip) << c.Angle << " tip " << f.Tip;
        for (const auto& ring : f.Rings)
          for (const auto& c : ring) EXPECT_DOUBLE_EQ(Lost(c.X, c.Y), 0);
      }
      if (!f.Alive) ended_at = f.Age;
    }
    ASSERT_GE(ended_at, 0);
    const float burn_end = evo2 == 1 ? 0.07f * 1 + SolarScytheFx::kBurnLeadSeconds : 0;
    EXPECT_NEAR(ended_at - f.SweepEnd, burn_end, dt + 1e-5f) << evo2;
    const double hit = a->Damage();
    for (const auto& c : f.Band) EXPECT_NEAR(Lost(c.X, c.Y), hit, 1e-3 * hit);
    for (const auto& ring : f.Rings)
      for (const auto& c : ring) EXPECT_NEAR(Lost(c.X, c.Y), hit, 1e-3 * hit);
    EXPECT_EQ(shakes, 1) << evo2;
  }
}

TEST_F(ExoticAttacksTest, TheScythesBladesDieWithTheirPlanet) {
  MakeFullGrid(48, 1e12);
  PlaceMuzzle({24.5f, 24.5f});
  auto a = Scythe(0, 2);
  a->Tick(1.0f / 60, ship, frame, nullptr);
  ASSERT_TRUE(a->HasLiveAction());
  EXPECT_GT(a->DesiredFramingRadius(), 0);
  MakeGrid(48, {});  // a new planet with nothing to aim at
  Run(*a, 0.6f);
  EXPECT_FALSE(a->HasLiveAction());
  EXPECT_FLOAT_EQ(a->DesiredFramingRadius(), 0);
  for (const auto& f : a->Blades()) EXPECT_TRUE(f.Parked);
}

TEST_F(ExoticAttacksTest, TheEffectEndsWhenThePlanetGoes) {
  MakeFullGrid(48, 1e9);
  PlaceMuzzle({24.5f, 24.5f});
  auto a = Cascade();
  a->Tick(1.0f / 60, ship, frame, nullptr);
  ASSERT_TRUE(a->EffectActive());
  MakeFullGrid(48, 1e9);  // a new planet
  a->Tick(1.0f / 60, ship, frame, nullptr);
  EXPECT_FALSE(a->Effect().Alive && a->Effect().Grid != grid.get());
  EXPECT_DOUBLE_EQ(TotalLost(), 0);
}

}  // namespace
}  // namespace orv::test
