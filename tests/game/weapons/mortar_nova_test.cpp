// The mortar's shell, bury path and blast, and the shockwave nova's growing ring.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <map>
#include <random>
#include <vector>

#include "engine/platform/random.h"
#include "game/weapons/attack_math.h"
#include "game/weapons/shockwave_nova_attack.h"
#include "weapons_fixture.h"

namespace orv::test {
namespace {

using weapons::AttackOrigin;
using weapons::MortarAttack;
using weapons::ShockwaveNovaAttack;

class MortarNovaTest : public WeaponsTest {
 protected:
  AttackOrigin At(Vec2 cell, float range = 1000) const { return {World(cell), {}, range}; }
  // Hits per cell, counted from the grid's damage and destroy events.
  std::map<std::pair<int, int>, int> CountHits() {
    hits.clear();
    grid->CellDamaged.Connect([this](int x, int y, double) { ++hits[{x, y}]; });
    grid->CellDestroyed.Connect([this](int x, int y, double, BlockKind) { ++hits[{x, y}]; });
    return hits;
  }
  std::map<std::pair<int, int>, int> hits;
};

// The shell heads for the nearest solid cell and lands on the last solid cell met on its steps
// towards the planet centre, beyond any hollow.
TEST_F(MortarNovaTest, BuryPathCrossesHollows) {
  // Planet centre at cell (10, 10); the target (10, 3) lies below it.
  MakeGrid(20, {{10, 3, 100}, {10, 4, 100}, {10, 6, 100}, {10, 9, 100}});
  MortarAttack m;
  struct Case {
    int depth;
    int impact_y;
  };
  for (const Case c : {Case{0, 3}, Case{1, 4}, Case{2, 4}, Case{3, 6}, Case{4, 6}, Case{6, 9}}) {
    m.Tuning.BuryDepthCells = c.depth;
    EXPECT_EQ(m.BuryCell(frame, {10, 3}), (run::Cell{10, c.impact_y})) << c.depth;
  }
}

TEST_F(MortarNovaTest, ShellBlastsADiscAfterItsFlight) {
  MakeFullGrid(20, 1e9);
  MortarAttack m;
  m.RadiusCells = 2;
  m.Tuning.BuryDepthCells = 0;
  m.Tuning.FlightTime = 0.3f;
  PlaceMuzzle({10.5f, 10.5f});
  ship.AttackSpeed = 0.001f;  // one shot only
  m.Tick(0.01f, ship, frame, nullptr);
  ASSERT_EQ(m.SpawnPoints().size(), 1u);
  EXPECT_EQ(sounds, 1);
  EXPECT_EQ(grid->TotalHp(), 400 * 1e9) << "nothing lands at the shot";
  m.Tick(0.2f, ship, frame, nullptr);
  EXPECT_EQ(grid->TotalHp(), 400 * 1e9);
  EXPECT_FALSE(m.Shells()[0].Exploded);
  m.Tick(0.11f, ship, frame, nullptr);
  ASSERT_TRUE(m.Shells()[0].Exploded);
  const double d = m.Damage();
  const run::Cell at = m.Shells()[0].ImpactCell;
  int struck = 0;
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) {
      const int dx = x - at.x, dy = y - at.y;
      const bool inside = dx * dx + dy * dy <= 4;
      EXPECT_EQ(Lost(x, y), inside ? d : 0) << x << "," << y;
      struck += inside;
    }
  EXPECT_EQ(struck, 13);
  weapons::WeaponDamageAttribution::Flush();
  EXPECT_DOUBLE_EQ(weapons::WeaponDamageAttribution::Damage(AttackKind::Mortar).ToDouble(), 13 * d)
      << "the blast counts for the mortar in its own scope";
  EXPECT_TRUE(m.Shells()[0].BlastRing().Visible);
  m.Tick(1.0f, ship, frame, nullptr);
  EXPECT_FALSE(m.Shells()[0].Live) << "back in the pool after lingering";
}

TEST_F(MortarNovaTest, ShellOfARebuiltPlanetIsDropped) {
  MakeFullGrid(10, 100);
  MortarAttack m;
  m.Fire(At({5.5f, 0.5f}), 0, ship, frame, nullptr);
  ASSERT_TRUE(m.Shells()[0].Live);
  MakeFullGrid(10, 100);
  ship.AttackSpeed = 0;
  m.Tick(1, ship, frame, nullptr);
  EXPECT_FALSE(m.Shells()[0].Live);
  EXPECT_EQ(grid->TotalHp(), 100 * 100);
}

TEST_F(MortarNovaTest, NoTargetInRangeMeansNoShell) {
  MakeGrid(20, {{18, 18, 100}});
  MortarAttack m;
  ShockwaveNovaAttack nova;
  m.Fire(At({1.5f, 1.5f}, 3), 0, ship, frame, nullptr);
  nova.Fire(At({1.5f, 1.5f}, 3), 0, ship, frame, nullptr);
  EXPECT_TRUE(m.Shells().empty());
  EXPECT_TRUE(m.SpawnPoints().empty());
  EXPECT_FALSE(nova.HasLiveAction());
  EXPECT_TRUE(nova.SpawnPoints().empty());
}

// A kind whose estimate is zero cells (a zero radius, duty cycle or coverage) still counts one
// cell per shot instead of multiplying each hit by the 0.0001 floor.
TEST_F(MortarNovaTest, ZeroCellEstimatesCountOneCellPerShot) {
  MortarAttack mortar;
  mortar.RadiusCells = 0;
  ShockwaveNovaAttack nova;
  nova.MaxRadiusCells = 0;
  weapons::OrbitingSawAttack saw;
  saw.Tuning.DutyCycle = 0;
  weapons::ShurikenAttack shuriken;
  shuriken.Tuning.HitCoverageFactor = 0;
  for (weapons::Attack* a : std::initializer_list<weapons::Attack*>{&mortar, &nova, &saw, &shuriken}) {
    EXPECT_EQ(a->ComputeEffectiveTargetsPerSecond(), 0) << a->Name;
    EXPECT_FLOAT_EQ(a->EffectiveTargetsPerSecond(), a->RefShotsPerSecond()) << a->Name;
    EXPECT_DOUBLE_EQ(a->Damage(), std::max(1.0, a->Dps() / static_cast<double>(a->RefShotsPerSecond()))) << a->Name;
  }
}

TEST_F(MortarNovaTest, NovaRingOffsetsAtRadiusTen) {
  struct Case {
    int dx, dy;
    bool hit;
  };
  const Case cases[] = {{0, 0, true},   {9, 0, true},  {10, 0, false}, {0, -10, false}, {6, 8, false},
                        {6, 7, true},   {-7, -7, true}, {8, 6, false},  {-3, 9, true},   {11, 0, false}};
  MakeFullGrid(30, 1e9);
  ShockwaveNovaAttack nova;
  nova.MaxRadiusCells = 10;
  nova.Fire(At({15.5f, 15.5f}), 0, ship, frame, nullptr);
  ship.AttackSpeed = 0;  // rings only, no further shot
  for (int i = 0; i < 100 && nova.HasLiveAction(); ++i) nova.Tick(0.05f, ship, frame, nullptr);
  EXPECT_FALSE(nova.HasLiveAction());
  for (const auto& c : cases) EXPECT_EQ(Lost(15 + c.dx, 15 + c.dy) > 0, c.hit) << c.dx << "," << c.dy;
}

// The crackle line: the front's radius jittered by the seed's draws, one per point around the
// circle. The draws are kept per seed, so a ring re-rolled to another seed (and back) must draw
// the shape of the seed it has now, at the radius it has now.
TEST_F(MortarNovaTest, NovaCrackleFollowsItsSeedAndRadius) {
  auto expected = [](const weapons::NovaRing& r) {
    std::vector<Vec2> out;
    SubtractiveRandom rng(r.CrackleSeed);
    for (int k = 0; k < weapons::NovaRing::kRingSegments; ++k) {
      const float theta = 2 * weapons::wmath::kPi * static_cast<float>(k) / weapons::NovaRing::kRingSegments;
      const float q = static_cast<float>(rng.NextDouble());
      const float h = r.RadiusWorld() + weapons::NovaRing::kCrackleAmp * r.CellSize * (2 * q - 1);
      out.push_back(r.CentreWorld + Vec2{weapons::wmath::Cos(theta), weapons::wmath::Sin(theta)} * h);
    }
    return out;
  };
  weapons::NovaRing ring;
  ring.CentreWorld = {1.5f, -2};
  ring.CellSize = 0.1f;
  struct Step {
    std::int32_t seed;
    float radius_cells;
  };
  const Step steps[] = {{0, 1}, {7, 1}, {7, 4.5f}, {-123456, 4.5f}, {7, 9}, {INT32_MIN, 2}, {0, 3}};
  for (const Step& st : steps) {
    ring.CrackleSeed = st.seed;
    ring.PrevRadiusCells = st.radius_cells;
    const std::vector<Vec2> got = ring.CracklePoints();
    const std::vector<Vec2> want = expected(ring);
    ASSERT_EQ(got.size(), want.size());
    for (std::size_t k = 0; k < got.size(); ++k) {
      EXPECT_EQ(got[k].x, want[k].x) << st.seed << " point " << k;
      EXPECT_EQ(got[k].y, want[k].y) << st.seed << " point " << k;
    }
  }
}

// The half-open bands of successive frames tile the disc: each cell inside the final radius is
// hit exactly once per shot, whatever the frame times, zero-length frames included.
TEST_F(MortarNovaTest, NovaHitsEveryCellInItsRadiusExactlyOnce) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> frame_time(0.0f, 0.09f);
  for (int trial = 0; trial < 12; ++trial) {
    MakeFullGrid(24, 1e9);
    CountHits();
    ShockwaveNovaAttack nova;
    nova.MaxRadiusCells = 3 + trial % 8;
    nova.Tuning.Duration = 0.3f + 0.1f * static_cast<float>(trial % 4);
    nova.Fire(At({12.5f, 12.5f}), 0, ship, frame, nullptr);
    ship.AttackSpeed = 0;
    for (int i = 0; i < 10000 && nova.HasLiveAction(); ++i) nova.Tick(i % 7 == 3 ? 0.0f : frame_time(rng), ship, frame, nullptr);
    ASSERT_FALSE(nova.HasLiveAction());
    const int r = nova.MaxRadiusCells;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) {
        const int dx = x - 12, dy = y - 12;
        const int expected = dx * dx + dy * dy < r * r ? 1 : 0;
        const auto it = hits.find({x, y});
        EXPECT_EQ(it == hits.end() ? 0 : it->second, expected) << "trial " << trial << " cell " << x << "," << y;
      }
  }
}

TEST_F(MortarNovaTest, NovaLongFrameStampsTheDiscAtOnceAndOverlapsKeepTheirDamage) {
  MakeFullGrid(24, 1e9);
  ShockwaveNovaAttack nova;
  nova.MaxRadiusCells = 0;
  nova.Fire(At({12.5f, 12.5f}), 0, ship, frame, nullptr);
  ship.AttackSpeed = 0;
  nova.Tick(5, ship, frame, nullptr);
  EXPECT_GT(Lost(12, 12), 0) << "radius 0 still strikes the centre cell";
  EXPECT_EQ(Lost(13, 12), 0);

  MakeFullGrid(24, 1e9);
  nova.MaxRadiusCells = 4;
  nova.Fire(At({12.5f, 12.5f}), 0, ship, frame, nullptr);
  nova.Tick(0.1f, ship, frame, nullptr);
  nova.Fire(At({12.5f, 12.5f}), 0, ship, frame, nullptr);  // the first ring carries on
  for (int i = 0; i < 20; ++i) nova.Tick(0.1f, ship, frame, nullptr);
  EXPECT_DOUBLE_EQ(Lost(15, 12), 2 * nova.Damage());
  EXPECT_FALSE(nova.HasLiveAction());
}

// A frame's ring visits only the cells around its two spans per row: the cells it stamps, and
// their order, are those a walk of the whole square around it stamps, wherever the centre falls
// (between cells, on an edge, outside the grid) and however thin or wide the ring.
TEST_F(MortarNovaTest, NovaAnnulusStampsTheCellsOfTheWholeSquareInItsOrder) {
  struct Case {
    Vec2 centre;
    float inner, outer;
  };
  const Case cases[] = {
      {{12.5f, 12.5f}, 0.0f, 0.0f},    {{12.5f, 12.5f}, 0.0f, 0.4f},   {{12.5f, 12.5f}, 0.0f, 3.0f},
      {{12.5f, 12.5f}, 2.9f, 3.1f},    {{12.5f, 12.5f}, 6.999f, 7.0f}, {{12.3f, 11.8f}, 4.2f, 4.7f},
      {{0.5f, 0.5f}, 1.5f, 5.25f},     {{23.9f, 0.1f}, 3.0f, 9.5f},    {{-3.0f, 12.0f}, 2.0f, 6.0f},
      {{12.5f, 12.5f}, 20.0f, 40.0f},  {{12.5f, 12.5f}, 0.5f, 35.0f},  {{12.5f, 12.5f}, 5.0f, 5.0f},
      {{12.5f, 30.0f}, 10.0f, 17.5f},  {{7.77f, 15.01f}, 0.01f, 2.0f},
  };
  constexpr int kSize = 24;
  for (const Case& c : cases) {
    weapons::NovaRing ring;
    ring.CentreCellF = c.centre;
    ring.Damage = 1;
    std::vector<std::pair<int, int>> expected;
    const int bx = static_cast<int>(std::floor(c.centre.x)), by = static_cast<int>(std::floor(c.centre.y));
    const int n = static_cast<int>(std::ceil(c.outer)) + 1;
    for (int y = by - n; y <= by + n; ++y)
      for (int x = bx - n; x <= bx + n; ++x) {
        if (x < 0 || y < 0 || x >= kSize || y >= kSize) continue;
        const float dx = static_cast<float>(x) + 0.5f - c.centre.x, dy = static_cast<float>(y) + 0.5f - c.centre.y;
        const float d2 = dx * dx + dy * dy;
        if (d2 >= c.inner * c.inner && d2 < c.outer * c.outer) expected.push_back({x, y});
      }
    MakeFullGrid(kSize, 1e9);
    std::vector<std::pair<int, int>> stamped;
    grid->CellDamaged.Connect([&](int x, int y, double) { stamped.push_back({x, y}); });
    ShockwaveNovaAttack::DamageAnnulus(*grid, ring, c.inner, c.outer);
    EXPECT_EQ(stamped, expected) << "centre " << c.centre.x << "," << c.centre.y << " ring " << c.inner << "-" << c.outer;
  }
}

}  // namespace
}  // namespace orv::test
