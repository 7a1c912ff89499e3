// The cell grid: stamps, breaks, the run-start ramp, island removal, searches and dirty marking.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <set>

#include "run_fixture.h"

namespace orv::test {
namespace {

using run::Cell;
using run::MiningGrid;

class GridTest : public RunTest {};

TEST_F(GridTest, StampDestroysAtOrBelowZeroAndDamagesOtherwise) {
  auto g = GridWith(4, {{1, 1, 10}});
  Recorder<int, int, double> damaged(g->CellDamaged);
  Recorder<int, int, double, BlockKind> destroyed(g->CellDestroyed);
  EXPECT_FALSE(g->StampPoint(1, 1, 9.999));
  EXPECT_NEAR(g->Hp(g->Index(1, 1)), 0.001, 1e-9);
  ASSERT_EQ(damaged.count(), 1u);
  EXPECT_NEAR(g->TotalHp(), 0.001, 1e-9);
  double awarded = 0;
  EXPECT_TRUE(g->StampPoint(1, 1, 0.001, &awarded));
  // The whole value of the block, not the final hit's damage.
  EXPECT_DOUBLE_EQ(awarded, 10);
  ASSERT_EQ(destroyed.count(), 1u);
  EXPECT_DOUBLE_EQ(std::get<2>(destroyed.calls[0]), 10);
  EXPECT_EQ(g->SolidCount(), 0);
}

// A stamp acts only for damage that is a number above zero: NaN would make the cell unbreakable
// and negative damage would heal it.
TEST_F(GridTest, StampIgnoresDamageThatIsNotAPositiveNumber) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double damage : {0.0, -5.0, nan, -std::numeric_limits<double>::infinity()}) {
    auto g = GridWith(4, {{1, 1, 10}, {2, 1, 10}});
    Recorder<int, int, double> damaged(g->CellDamaged);
    EXPECT_FALSE(g->StampPoint(1, 1, damage)) << damage;
    EXPECT_EQ(g->StampCircle(1, 1, 2, damage), 0) << damage;
    EXPECT_EQ(g->Hp(g->Index(1, 1)), 10) << damage;
    EXPECT_EQ(g->TotalHp(), 20) << damage;
    EXPECT_EQ(damaged.count(), 0u) << damage;
    EXPECT_TRUE(g->StampPoint(1, 1, 10)) << "the cell still breaks afterwards";
  }
}

// A stamp that meets no solid cell (an empty one, or any side of the grid) changes nothing,
// raises nothing and awards nothing, whatever the award held before.
TEST_F(GridTest, StampsThatMissASolidCellDoNothing) {
  struct Case {
    const char* name;
    int x, y;
  };
  for (const Case& c : {Case{"empty cell", 2, 2}, Case{"left", -1, 1}, Case{"right", 4, 1}, Case{"below", 1, -1},
                        Case{"above", 1, 4}, Case{"far out", std::numeric_limits<int>::max(), std::numeric_limits<int>::min()}}) {
    SCOPED_TRACE(c.name);
    auto g = GridWith(4, {{1, 1, 10}, {3, 1, 10}, {1, 3, 10}});
    g->ClearDirty();
    Recorder<int, int, double> damaged(g->CellDamaged);
    Recorder<int, int, double, BlockKind> destroyed(g->CellDestroyed);
    double awarded = 7;
    EXPECT_FALSE(g->StampPoint(c.x, c.y, 1e9, &awarded));
    EXPECT_EQ(awarded, 0);
    EXPECT_EQ(damaged.count() + destroyed.count(), 0u);
    EXPECT_EQ(g->SolidCount(), 3);
    EXPECT_EQ(g->TotalHp(), 30);
    EXPECT_TRUE(g->DirtyCells().empty());
  }
}

TEST_F(GridTest, LastCellRaisesDestroyedWithCountStillOneThenAllCleared) {
  auto g = GridWith(4, {{0, 0, 5}});
  std::vector<std::string> order;
  g->CellDestroyed.Connect([&](int, int, double, BlockKind) { order.push_back("destroyed:" + std::to_string(g->SolidCount())); });
  g->AllCleared.Connect([&] { order.push_back("cleared:" + std::to_string(g->SolidCount())); });
  EXPECT_TRUE(g->ForceDestroy(0, 0));
  EXPECT_EQ(order, (std::vector<std::string>{"destroyed:1", "cleared:0"}));
  EXPECT_FALSE(g->ForceDestroy(0, 0));
  EXPECT_FALSE(g->ForceDestroy(-1, 7));
}

TEST_F(GridTest, BreakRampSharesAndEnd) {
  struct Case {
    double first;
    int blocks;
    bool ramp;
  };
  for (const Case& c : {Case{1.0, 20, false}, Case{0.5, 1, false}, Case{0.0, 20, false}, Case{0.1, 20, true}}) {
    auto g = GridWith(8, {{0, 0, 100}});
    g->SetBreakRamp(c.first, c.blocks);
    EXPECT_EQ(g->RampRunning(), c.ramp) << c.first << " " << c.blocks;
  }

  // 30 cells of 100 HP; share 0.1 over 20 blocks.
  auto g = std::make_unique<MiningGrid>(8);
  std::vector<double> hp(64, 0.0);
  for (int i = 0; i < 30; ++i) hp[static_cast<std::size_t>(i)] = 100;
  SubtractiveRandom rng(1);
  g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  g->SetBreakRamp(0.1, 20);
  std::vector<double> values;
  g->CellDestroyed.Connect([&](int, int, double v, BlockKind) { values.push_back(v); });
  // The first block breaks once 10 % of it is taken.
  EXPECT_FALSE(g->StampPoint(0, 0, 9.99));
  EXPECT_NEAR(g->Remaining01(0), 1 - 9.99 / 10, 1e-6);
  EXPECT_TRUE(g->StampPoint(0, 0, 0.01));
  for (int i = 1; i < 30; ++i) g->StampPoint(i % 8, i / 8, 1e9);
  ASSERT_EQ(values.size(), 30u);
  EXPECT_NEAR(values[0], 10, 1e-9);
  EXPECT_NEAR(values[18], 100 * std::pow(0.1, 1.0 / 19), 1e-9);  // the 19th break
  for (std::size_t i = 19; i < values.size(); ++i) EXPECT_EQ(values[i], 100) << i;
  EXPECT_FALSE(g->RampRunning());
}

TEST_F(GridTest, RestoredPlanetContinuesOrSkipsTheRamp) {
  auto make = [&](int broken) {
    auto g = std::make_unique<MiningGrid>(8);
    std::vector<double> hp(64, 100.0);
    SubtractiveRandom rng(1);
    g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
    std::vector<std::int32_t> idx;
    std::vector<double> h;
    std::vector<std::uint8_t> k;
    for (int i = 0; i < broken; ++i) {
      idx.push_back(i);
      h.push_back(0);
      k.push_back(0);
    }
    idx.push_back(63);  // half mined: its taken damage counts toward the ramp
    h.push_back(99);
    k.push_back(0);
    g->ApplyOverrides(&idx, &h, &k);
    g->SetBreakRamp(0.1, 20);
    return g;
  };
  EXPECT_FALSE(make(25)->RampRunning());
  auto g = make(5);
  ASSERT_TRUE(g->RampRunning());
  EXPECT_NEAR(g->BreakShare(), std::pow(0.1, 14.0 / 19), 1e-12);
  // Cell 63 has 1 HP of its share taken already.
  const double share = g->BreakShare();
  EXPECT_NEAR(g->Remaining01(63), 1 - 1 / (100 * share), 1e-6);
}

TEST_F(GridTest, IslandRemoval) {
  // Two lone cells, a pair, a group of three and a diagonal pair (which is not connected).
  auto g = GridWith(10, {{0, 0, 1}, {9, 9, 1}, {4, 0, 1}, {5, 0, 1}, {0, 5, 1}, {1, 5, 1}, {2, 5, 1}, {7, 3, 2}, {8, 4, 3}});
  EXPECT_EQ(g->RemoveSmallIslands(1), 0);
  double awarded = 0;
  EXPECT_EQ(g->RemoveSmallIslands(3, &awarded), 6);
  EXPECT_DOUBLE_EQ(awarded, 1 + 1 + 1 + 1 + 2 + 3);
  EXPECT_EQ(g->SolidCount(), 3);
  EXPECT_TRUE(g->IsSolid(1, 5));
  EXPECT_FALSE(g->IsSolid(7, 3));
}

// Removing the last islands lowers the count once and raises AllCleared exactly when it reaches
// zero; with cells left it does not fire (their credits would otherwise be lost with the planet).
TEST_F(GridTest, IslandRemovalClearsOnlyAtZero) {
  {
    auto g = GridWith(10, {{0, 0, 1}, {5, 5, 1}, {5, 6, 1}, {5, 7, 1}, {5, 8, 1}});
    int cleared = 0;
    g->AllCleared.Connect([&] { ++cleared; });
    EXPECT_EQ(g->RemoveSmallIslands(2), 1);
    EXPECT_EQ(g->SolidCount(), 4);
    EXPECT_EQ(cleared, 0);
    EXPECT_EQ(g->RemoveSmallIslands(10), 4);
    EXPECT_EQ(g->SolidCount(), 0);
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(g->RemoveSmallIslands(10), 0);
    EXPECT_EQ(cleared, 1);
  }
  {
    // More than half of the cells removed in one batch, with some left.
    auto g = GridWith(10, {{0, 0, 1}, {2, 0, 1}, {4, 0, 1}, {6, 6, 1}, {6, 7, 1}});
    int cleared = 0;
    g->AllCleared.Connect([&] { ++cleared; });
    EXPECT_EQ(g->RemoveSmallIslands(2), 3);
    EXPECT_EQ(g->SolidCount(), 2);
    EXPECT_EQ(cleared, 0);
  }
}

TEST_F(GridTest, CircleStampsAreClippedToTheGrid) {
  auto g = GridWith(6, {{0, 0, 1}, {5, 5, 1}, {3, 3, 1}});
  double awarded = 0;
  EXPECT_EQ(g->StampCircle(0, 0, 1, 5, &awarded), 1);
  EXPECT_EQ(awarded, 1);
  // A centre far outside and a huge radius still stamp only the grid's cells, once each.
  EXPECT_EQ(g->StampCircle(-1000000, 3, 2000000, 5), 2);
  EXPECT_EQ(g->SolidCount(), 0);
  EXPECT_EQ(g->StampCircle(2, 2, -1, 5), 0);
}

TEST_F(GridTest, NearestSolidTiesAndExclusion) {
  // From the centre of (5, 5): (5, 6) on the top row and (5, 4) on the bottom row tie.
  auto g = GridWith(10, {{5, 4, 1}, {5, 6, 1}, {4, 5, 1}});
  auto c = g->FindNearestSolid({5.5f, 5.5f}, -1);
  ASSERT_TRUE(c);
  EXPECT_EQ(*c, (Cell{5, 6}));
  run::CellIndexSet all{g->Index(5, 4), g->Index(5, 6), g->Index(4, 5)};
  EXPECT_FALSE(g->FindNearestSolid({5.5f, 5.5f}, -1, &all));
  // From outside the grid the rings still reach it.
  auto far = g->FindNearestSolid({-3.0f, 5.5f}, -1);
  ASSERT_TRUE(far);
  EXPECT_EQ(*far, (Cell{4, 5}));
}

// The exclusion set answers as an ordered set would, small (scanned) and large (bisected), with
// repeated inserts and cells inserted out of order.
TEST_F(GridTest, CellIndexSetAnswersAsAnOrderedSet) {
  std::mt19937 rng(3);
  for (const int inserts : {0, 1, 5, 16, 17, 40, 300}) {
    SCOPED_TRACE(inserts);
    run::CellIndexSet set;
    std::set<int> want;
    for (int k = 0; k < inserts; ++k) {
      const int cell = static_cast<int>(rng() % 200) * 3;
      EXPECT_EQ(set.insert(cell), want.insert(cell).second) << cell;
    }
    EXPECT_EQ(set.size(), want.size());
    EXPECT_EQ(set.empty(), want.empty());
    for (int cell = -2; cell < 602; ++cell) ASSERT_EQ(set.count(cell), want.count(cell)) << cell;
    set.clear();
    EXPECT_TRUE(set.empty());
    EXPECT_FALSE(set.contains(0));
  }
  const run::CellIndexSet listed{9, 2, 9, 5};
  EXPECT_EQ(listed.size(), 3u);
  EXPECT_TRUE(listed.contains(2) && listed.contains(5) && listed.contains(9));
}

// The ring walk against a scan of every cell within as many rings as the grid is wide: the same
// distance, and nothing when nothing is solid there, from inside the grid and from far outside.
TEST_F(GridTest, NearestSolidMatchesAFullScan) {
  std::mt19937 rng(7);
  for (int round = 0; round < 200; ++round) {
    const int size = 4 + static_cast<int>(rng() % 20);
    std::vector<std::tuple<int, int, double>> cells;
    const int solids = static_cast<int>(rng() % 6);
    for (int i = 0; i < solids; ++i) cells.emplace_back(static_cast<int>(rng() % size), static_cast<int>(rng() % size), 1.0);
    auto g = GridWith(size, cells);
    std::uniform_real_distribution<float> coord(-3.0f * size, 4.0f * size);
    const Vec2 from{coord(rng), coord(rng)};
    float best = std::numeric_limits<float>::max();
    const int fx = static_cast<int>(std::floor(from.x)), fy = static_cast<int>(std::floor(from.y));
    bool any = false;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (g->IsSolid(x, y) && std::max(std::abs(x - fx), std::abs(y - fy)) <= size) {
          any = true;
          const float dx = x + 0.5f - from.x, dy = y + 0.5f - from.y;
          best = std::min(best, dx * dx + dy * dy);
        }
    const auto found = g->FindNearestSolid(from, -1);
    SCOPED_TRACE(testing::Message() << "round " << round << " size " << size << " from " << from.x << "," << from.y);
    ASSERT_EQ(found.has_value(), any);
    if (!found) continue;
    const float dx = found->x + 0.5f - from.x, dy = found->y + 0.5f - from.y;
    EXPECT_FLOAT_EQ(dx * dx + dy * dy, best);
  }
}

// The nearest-cell search as it was before the grid kept an index of its solid cells: every cell
// of every ring, rows top and bottom in step, then the sides, the first of equally near cells
// winning. The indexed search must pick the very same cell, ties included, or shots would move.
std::optional<Cell> WholeRingWalk(const MiningGrid& g, Vec2 from, int max_ring, const run::CellIndexSet* exclude) {
  if (g.SolidCount() <= 0 || !std::isfinite(from.x) || !std::isfinite(from.y)) return std::nullopt;
  const float fx = std::floor(from.x), fy = std::floor(from.y);
  if (std::fabs(fx) > 1e9f || std::fabs(fy) > 1e9f) return std::nullopt;
  const long long x0 = static_cast<int>(fx), y0 = static_cast<int>(fy), last = g.Size() - 1;
  const long long near = std::max({0LL, -x0, x0 - last, -y0, y0 - last});
  const long long reach = std::max({std::llabs(x0), std::llabs(x0 - last), std::llabs(y0), std::llabs(y0 - last)});
  const long long rings = std::min<long long>(max_ring < 0 ? g.Size() : max_ring, reach);
  float best = std::numeric_limits<float>::max();
  std::optional<Cell> best_cell;
  auto examine = [&](long long x, long long y) {
    const int i = g.Index(static_cast<int>(x), static_cast<int>(y));
    if (!(g.Hp(i) > 0) || (exclude && exclude->count(i))) return;
    const float dx = static_cast<float>(x) + 0.5f - from.x, dy = static_cast<float>(y) + 0.5f - from.y;
    if (dx * dx + dy * dy < best) {
      best = dx * dx + dy * dy;
      best_cell = Cell{static_cast<int>(x), static_cast<int>(y)};
    }
  };
  auto in_range = [&](long long v) { return v >= 0 && v <= last; };
  if (near == 0) examine(x0, y0);
  for (long long r = std::max(1LL, near); r <= rings; ++r) {
    const float inner = static_cast<float>(r - 1);
    if (inner * inner > best) break;
    const bool top = in_range(y0 + r), bottom = in_range(y0 - r);
    for (long long x = std::max(x0 - r, 0LL); x <= std::min(x0 + r, last); ++x) {
      if (top) examine(x, y0 + r);
      if (bottom) examine(x, y0 - r);
    }
    const bool left = in_range(x0 - r), right = in_range(x0 + r);
    for (long long y = std::max(y0 - r + 1, 0LL); y <= std::min(y0 + r - 1, last); ++y) {
      if (left) examine(x0 - r, y);
      if (right) examine(x0 + r, y);
    }
  }
  return best_cell;
}

// A table of planets (full, part mined, nearly cleared, one cell left in a corner, a rim, a
// symmetric pattern full of ties) asked from cell centres (where ties are common), from random
// points and from outside, with and without a ring limit and an exclusion set, while cells keep
// breaking (the index follows every way a cell goes: stamps, circles, islands, forced breaks).
TEST_F(GridTest, IndexedNearestSolidPicksWhatTheWholeRingWalkPicks) {
  constexpr int kSize = 121;  // the radius-60 planet's grid
  std::int32_t r = 0;
  BigDouble total;
  const std::vector<double> planet = run::PlanetGenerator::Generate(1, 9, kSize, r, total);
  auto keep = [&](auto&& pred) {
    std::vector<double> hp(planet.size(), 0.0);
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if (pred(x, y)) hp[static_cast<std::size_t>(x + y * kSize)] = 5.0;
    return hp;
  };
  std::mt19937 pick(11);
  struct Case {
    const char* name;
    std::vector<double> hp;
  };
  const std::vector<Case> cases = {
      {"full planet", planet},
      {"every third cell", keep([&](int x, int y) { return planet[static_cast<std::size_t>(x + y * kSize)] > 0 && (x + 2 * y) % 3 == 0; })},
      {"a few hundred cells", keep([&](int x, int y) { return planet[static_cast<std::size_t>(x + y * kSize)] > 0 && pick() % 40 == 0; })},
      {"a dozen cells", keep([&](int, int) { return pick() % 1200 == 0; })},
      {"one corner cell", keep([](int x, int y) { return x == kSize - 1 && y == 0; })},
      {"the rim", keep([](int x, int y) { return x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1; })},
      {"a symmetric cross of ties", keep([](int x, int y) { return (x == 60 || y == 60) && (x + y) % 7 == 0; })},
      {"a span edge", keep([](int x, int y) { return (x == 15 || x == 16 || x == 31 || x == 32) && y % 16 == 15; })},
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> inside(0.0f, static_cast<float>(kSize)), outside(-80.0f, kSize + 80.0f);
  std::uniform_int_distribution<int> cell(0, kSize - 1);
  const int rings[] = {-1, 0, 1, 4, 6, 12, 200};
  int found = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto g = std::make_unique<MiningGrid>(kSize);
    SubtractiveRandom kinds(1);
    g->Generate(&c.hp, run::BlockKindRoller(0, 0, 0), kinds);
    for (int round = 0; round < 12 && g->SolidCount() > 0; ++round) {
      for (int q = 0; q < 60; ++q) {
        Vec2 from;
        if (q % 3 == 0) from = {cell(rng) + 0.5f, cell(rng) + 0.5f};
        else if (q % 3 == 1) from = {inside(rng), inside(rng)};
        else from = {outside(rng), outside(rng)};
        const int max_ring = rings[static_cast<std::size_t>(q) % std::size(rings)];
        run::CellIndexSet exclude;
        if (q % 4 == 0) {
          // The cells the walk would pick next, as a chain's visited set holds them.
          for (int k = 0; k < 3; ++k)
            if (auto next = WholeRingWalk(*g, from, -1, &exclude)) exclude.insert(g->Index(next->x, next->y));
        }
        const run::CellIndexSet* ex = exclude.empty() ? nullptr : &exclude;
        const auto want = WholeRingWalk(*g, from, max_ring, ex);
        const auto got = g->FindNearestSolid(from, max_ring, ex);
        ASSERT_EQ(got, want) << "round " << round << " from " << from.x << "," << from.y << " rings " << max_ring;
        found += want.has_value();
      }
      // Break some of what is left, each way a cell can go.
      const int op = round % 4;
      for (int k = 0; k < 40; ++k) {
        const int x = cell(rng), y = cell(rng);
        if (op == 0) g->ForceDestroy(x, y);
        else if (op == 1) g->StampCircle(x, y, 6, 1e9);
        else if (op == 2) g->StampPoint(x, y, 1e9);
      }
      if (op == 3) g->RemoveSmallIslands(4);
      if (round == 10) {
        // Down to the last cell, then none.
        for (int i = 0; i < kSize * kSize && g->SolidCount() > 1; ++i) g->ForceDestroy(i % kSize, i / kSize);
      }
    }
  }
  EXPECT_GT(found, 1000) << "the table asks mostly questions that have an answer";
}

TEST_F(GridTest, Raycast) {
  auto g = GridWith(10, {{7, 2, 1}});
  EXPECT_FALSE(g->Raycast({0.5f, 2.5f}, {0, 0}, 100));
  EXPECT_FALSE(g->Raycast({0.5f, 2.5f}, {1, 0}, 0));
  auto hit = g->Raycast({0.5f, 2.5f}, {1, 0}, 100);
  ASSERT_TRUE(hit);
  EXPECT_EQ(*hit, (Cell{7, 2}));
  EXPECT_FALSE(g->Raycast({0.5f, 2.5f}, {1, 0}, 6.4f));
  // From outside the grid the ray crosses empty space into it.
  auto outside = g->Raycast({-5.5f, 2.5f}, {1, 0}, 100);
  ASSERT_TRUE(outside);
  EXPECT_EQ(*outside, (Cell{7, 2}));
  EXPECT_FALSE(g->Raycast({0.5f, 2.5f}, {-1, 0}, 100));
}

TEST_F(GridTest, DirtyMarking) {
  using Cells = std::vector<int>;
  auto g = GridWith(100, {});
  std::vector<double> hp(10000, 1.0);
  SubtractiveRandom rng(1);
  g->Generate(&hp, run::BlockKindRoller(0, 0, 0), rng);
  EXPECT_EQ(g->DirtyRect(), (run::CellRect{0, 0, 100, 100}));
  EXPECT_TRUE(g->DirtyCells().empty());
  g->ClearDirty();
  // Changed cells are listed, each once, and grow no rect.
  g->StampPoint(3, 4, 0.1);
  g->StampPoint(10, 2, 0.1);
  g->StampPoint(3, 4, 0.1);
  EXPECT_EQ(g->DirtyCells(), (Cells{g->Index(3, 4), g->Index(10, 2)}));
  EXPECT_TRUE(g->DirtyRect().Empty());
  g->ClearDirty();
  // Cleared cells are listed again when they change again.
  g->StampPoint(3, 4, 0.1);
  EXPECT_EQ(g->DirtyCells(), (Cells{g->Index(3, 4)}));
  g->ClearDirty();
  // Past the list's capacity the rect takes the rest; a listed cell does not grow it.
  for (int i = 0; i < 4097; ++i) g->StampPoint(i % 100, i / 100, 0.1);
  g->StampPoint(0, 0, 0.1);
  EXPECT_EQ(g->DirtyCells().size(), 4096u);
  EXPECT_EQ(g->DirtyRect(), (run::CellRect{96, 40, 1, 1}));
  g->ClearDirty();
  g->DirtyClip = {50, 50, 10, 10};
  EXPECT_TRUE(g->ForceDestroy(0, 0));
  EXPECT_TRUE(g->DirtyCells().empty());
  EXPECT_TRUE(g->DirtyRect().Empty());
  g->MutateKind(55, 55, BlockKind::Gold);
  EXPECT_EQ(g->DirtyCells(), (Cells{g->Index(55, 55)}));
}

// Saved cells are outside input: mismatched arrays change nothing; indices outside the grid are
// skipped; HP is clamped to [0, MaxHP]; non-finite HP is dropped; unknown kinds read as normal.
TEST_F(GridTest, OverridesFromASaveAreChecked) {
  auto g = GridWith(4, {{0, 0, 10}, {1, 0, 10}, {2, 0, 10}, {3, 0, 10}});
  std::vector<std::int32_t> idx{0, 1, 2};
  std::vector<double> hp{1, 2, 3};
  std::vector<std::uint8_t> kind{0, 0};
  g->ApplyOverrides(&idx, &hp, &kind);
  EXPECT_EQ(g->TotalHp(), 40);
  EXPECT_TRUE(g->DirtyRect().Empty()) << "nothing recounted or redrawn";

  idx = {0, 1, 2, 3, 5, -1, 99};
  hp = {-4, 1e12, std::numeric_limits<double>::quiet_NaN(), 4, 7, 1, 1};
  kind = {2, 200, 3, 9, 1, 0, 0};
  g->ApplyOverrides(&idx, &hp, &kind);
  EXPECT_EQ(g->Hp(0), 0);
  EXPECT_EQ(g->KindAt(0), BlockKind::Energy);
  EXPECT_EQ(g->Hp(1), 10);
  EXPECT_EQ(g->KindAt(1), BlockKind::Normal);
  EXPECT_EQ(g->Hp(2), 10) << "a non-finite entry is dropped";
  EXPECT_EQ(g->KindAt(2), BlockKind::Normal);
  EXPECT_EQ(g->Hp(3), 4);
  EXPECT_EQ(g->KindAt(3), BlockKind::Normal);
  EXPECT_EQ(g->Hp(5), 0) << "no cell appears outside the disc";
  EXPECT_EQ(g->SolidCount(), 3);
  EXPECT_EQ(g->TotalHp(), 24);
}

// Random stamps, circles, island removals and forced breaks keep the counts true: SolidCount is
// the number of cells with HP, TotalHp their sum, AllCleared fires once when the last one goes,
// and the ramp's taken damage plus HP equals MaxHP on every solid cell.
TEST_F(GridTest, InvariantsHoldUnderRandomStamps) {
  for (int seed = 1; seed <= 4; ++seed) {
    MiningGrid g(40);
    std::int32_t r = 0;
    BigDouble total;
    auto hp = run::PlanetGenerator::Generate(1, 1, 40, r, total);
    SubtractiveRandom kinds(1);
    g.Generate(&hp, run::BlockKindRoller(0, 0, 0), kinds);
    if (seed % 2 == 0) g.SetBreakRamp(0.05, 50);
    int cleared = 0, destroyed = 0;
    g.AllCleared.Connect([&] { ++cleared; });
    g.CellDestroyed.Connect([&](int, int, double v, BlockKind) {
      ++destroyed;
      EXPECT_GT(v, 0);
    });
    const int solid0 = g.SolidCount();
    std::mt19937 rng(static_cast<unsigned>(seed));
    std::uniform_int_distribution<int> cell(-3, 42), op(0, 9);
    std::uniform_real_distribution<double> dmg(0.0, 40.0);
    for (int step = 0; step < 4000 && g.SolidCount() > 0; ++step) {
      const int x = cell(rng), y = cell(rng), o = op(rng);
      if (o < 6) g.StampPoint(x, y, dmg(rng));
      else if (o < 8) g.StampCircle(x, y, o - 5, dmg(rng));
      else if (o == 8) g.RemoveSmallIslands(1 + step % 5);
      else g.ForceDestroy(x, y);
      if (step % 97 == 0 || g.SolidCount() == 0) {
        int count = 0;
        double sum = 0;
        for (int i = 0; i < 1600; ++i) {
          if (g.Hp(i) > 0) {
            ++count;
            sum += g.Hp(i);
          }
          EXPECT_LE(g.Hp(i), g.MaxHp(i));
          EXPECT_GE(g.Hp(i), 0);
        }
        ASSERT_EQ(g.SolidCount(), count) << "seed " << seed << " step " << step;
        ASSERT_NEAR(g.TotalHp(), sum, 1e-6 * std::max(1.0, sum));
      }
    }
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 40; ++x) g.ForceDestroy(x, y);
    EXPECT_EQ(g.SolidCount(), 0);
    EXPECT_EQ(destroyed, solid0);
    EXPECT_EQ(cleared, 1);
    EXPECT_NEAR(g.TotalHp(), 0, 1e-6);
  }
}

// The neighbourhood scans (the ship's avoidance, the idle shimmer) read the solid cells of a
// rectangle from a bit a cell: the same cells in the same order as a scan of the HP, as cells
// break and on rectangles that cross word edges or leave the grid.
TEST_F(GridTest, SolidCellsOfARectMatchAPlainScan) {
  std::mt19937 rng(11);
  for (const int size : {1, 5, 63, 64, 65, 130}) {
    std::vector<std::tuple<int, int, double>> cells;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (rng() % 3 != 0) cells.emplace_back(x, y, 1.0 + static_cast<double>(rng() % 4));
    auto g = GridWith(size, cells);
    std::uniform_int_distribution<int> coord(-70, size + 70), len(0, 140);
    for (int round = 0; round < 60; ++round) {
      // Some of the cells break between the looks: the bits must follow.
      for (int i = 0; i < size; ++i) g->StampPoint(static_cast<int>(rng() % size), static_cast<int>(rng() % size), 2.0);
      const int x0 = coord(rng), y0 = coord(rng), x1 = x0 + len(rng), y1 = y0 + len(rng) / 4;
      std::vector<std::pair<int, int>> want, got;
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
          if (g->IsSolid(x, y)) want.emplace_back(x, y);
      g->ForEachSolidIn(x0, y0, x1, y1, [&](int x, int y) { got.emplace_back(x, y); });
      SCOPED_TRACE(testing::Message() << "size " << size << " round " << round << " rect " << x0 << "," << y0 << " to "
                                      << x1 << "," << y1);
      ASSERT_EQ(got, want);
      // Stopped by the callback: the first cells only.
      const std::size_t stop = want.size() / 2;
      got.clear();
      g->ForEachSolidIn(x0, y0, x1, y1, [&](int x, int y) {
        got.emplace_back(x, y);
        return got.size() <= stop;
      });
      want.resize(std::min(want.size(), stop + 1));
      ASSERT_EQ(got, want);
    }
    // A restored planet's cells replace the bits.
    std::vector<std::int32_t> idx;
    std::vector<double> hp;
    std::vector<std::uint8_t> kind;
    for (int i = 0; i < size * size; i += 2) {
      idx.push_back(i);
      hp.push_back(i % 4 == 0 ? 1e9 : 0.0);
      kind.push_back(0);
    }
    g->ApplyOverrides(&idx, &hp, &kind);
    std::vector<std::pair<int, int>> want, got;
    for (int y = 0; y < size; ++y)
      for (int x = 0; x < size; ++x)
        if (g->IsSolid(x, y)) want.emplace_back(x, y);
    g->ForEachSolidIn(0, 0, size, size, [&](int x, int y) { got.emplace_back(x, y); });
    EXPECT_EQ(got, want);
  }
}


// A grid laid straight from cells (as a planet made on a worker is) is the grid MiningGrid(size)
// then Take(cells) leaves: the same arrays, counts, ramp and dirt, a solid index the searches and
// breaks agree on, and cells of another size refused alike. Empty cells carry junk (NaN or
// negative HP, a kind) that both must drop.
TEST_F(GridTest, AGridLaidFromCellsIsTheGridThatTakesThem) {
  struct Case {
    int size, cells_size;
  };
  std::mt19937 rng(5);
  for (const Case c : {Case{1, 1}, Case{5, 5}, Case{64, 64}, Case{130, 130}, Case{16, 15}, Case{16, 17}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "size " << c.size << ", cells of " << c.cells_size);
    const auto n = static_cast<std::size_t>(c.cells_size) * static_cast<std::size_t>(c.cells_size);
    run::GridCells cells;
    cells.Hp.assign(n, 0.0);
    cells.Kind.assign(n, 0);
    const double junk[] = {0.0, -3.0, std::numeric_limits<double>::quiet_NaN()};
    for (std::size_t i = 0; i < n; ++i) {
      if (rng() % 3 != 0) cells.Hp[i] = 1.0 + static_cast<double>(rng() % 7);
      else cells.Hp[i] = junk[rng() % 3];
      cells.Kind[i] = static_cast<std::uint8_t>(rng() % 5);
    }
    MiningGrid taken(c.size);
    EXPECT_EQ(taken.Take(cells), c.size == c.cells_size);
    MiningGrid laid(c.size, cells);
    ASSERT_EQ(laid.Size(), taken.Size());
    EXPECT_EQ(laid.MaxHpArray(), taken.MaxHpArray());
    EXPECT_EQ(laid.KindArray(), taken.KindArray());
    EXPECT_EQ(laid.SolidCount(), taken.SolidCount());
    EXPECT_EQ(laid.TotalHp(), taken.TotalHp());
    EXPECT_EQ(laid.BreakShare(), taken.BreakShare());
    EXPECT_EQ(laid.RampRunning(), taken.RampRunning());
    EXPECT_EQ(laid.DirtyRect(), taken.DirtyRect());
    EXPECT_EQ(laid.DirtyCells(), taken.DirtyCells());
    // Both broken alike, step by step: every stamp answers the same, and the searches and scans
    // read the same solid cells as they go.
    Recorder<int, int, double, BlockKind> laid_broken(laid.CellDestroyed), taken_broken(taken.CellDestroyed);
    laid.ClearDirty();
    taken.ClearDirty();
    const int size = std::max(1, c.size);
    for (int step = 0; step < 12; ++step) {
      for (int k = 0; k < 3 * size; ++k) {
        const int x = static_cast<int>(rng() % size), y = static_cast<int>(rng() % size);
        const double d = static_cast<double>(rng() % 6);
        ASSERT_EQ(laid.StampPoint(x, y, d), taken.StampPoint(x, y, d));
      }
      ASSERT_EQ(laid.HpArray(), taken.HpArray());
      ASSERT_EQ(laid.DirtyCells(), taken.DirtyCells());
      laid.ClearDirty();
      taken.ClearDirty();
      const Vec2 from{static_cast<float>(rng() % (size + 20)) - 10.0f, static_cast<float>(rng() % (size + 20)) - 10.0f};
      const auto a = laid.FindNearestSolid(from, -1), b = taken.FindNearestSolid(from, -1);
      ASSERT_EQ(a.has_value(), b.has_value());
      if (a) {
        ASSERT_EQ(*a, *b);
      }
      std::vector<int> sa, sb;
      laid.ForEachSolidIn(0, 0, size, size, [&](int x, int y) { sa.push_back(laid.Index(x, y)); });
      taken.ForEachSolidIn(0, 0, size, size, [&](int x, int y) { sb.push_back(taken.Index(x, y)); });
      ASSERT_EQ(sa, sb);
    }
    EXPECT_EQ(laid_broken.count(), taken_broken.count());
  }
}

}  // namespace
}  // namespace orv::test
