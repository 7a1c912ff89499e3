/*
 * Plays field 1 directly, without the event around it. Building an `AsteroidField` generates the
 * layout and then applies the damage that `Capture` stored in the run's state, which is how a
 * second field object continues the first. Hits lower a cell's HP, and the hit that empties it
 * pays ACR, updates the current rock and raises the cleared signals. A cell index k stands for x =
 * k % Size() and y = k / Size().
 */
#include "game/events/asteroid/asteroid_field.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/platform/log.h"
#include "game/state/notation.h"

#include "asteroid_test_fixture.h"

namespace orv::events {
namespace {

using Field = AsteroidRunTest;

// The cells of one rock, emptied with direct hits.
void ClearRock(AsteroidField& f, std::int32_t rock) {
  // The list is filled before the first hit, so emptying cells does not disturb the loop. Clearing
  // a rock twice does nothing, as hits on empty cells are ignored.
  std::vector<std::int32_t> cells;
  f.RockCells(rock, cells);
  for (std::int32_t k : cells) f.Hit(k % f.Size(), k / f.Size(), 1e300);
}

// Gives the lowest index, or -1 when the field has no such cell. Callers have to check for that
// before turning it into coordinates.
std::int32_t FirstCellOf(const AsteroidField& f, BlockKind kind) {
  for (std::int32_t k = 0; k < f.Size() * f.Size(); ++k)
    if (f.IsSolid(k) && f.Grid().KindAt(k) == kind) return k;
  return -1;
}

// Building a field logs what was built: its number and name, rocks, cells, area, grid and HP.
TEST_F(Field, BuildingLogsTheField) {
  std::vector<std::string> lines;
  log::SetEnabled(true);
  // The sink writes into the local `lines`, so it has to be removed again before the test ends.
  log::SetSink([&](log::Level, const std::string& line) { lines.push_back(line); });
  AsteroidField f(*run, 1);
  log::SetSink({});
  const auto gen = AsteroidFieldGenerator::Generate(config, 1, 1);
  const std::string expected = "[AsteroidEvent] Field 1 (" + config.FieldName(1) + "): " + std::to_string(gen.Rocks.size()) +
                               " rocks, " + std::to_string(f.SolidCount()) + " solid cells, " +
                               std::to_string(gen.FieldRect.width) + "x" + std::to_string(gen.FieldRect.height) +
                               " area, grid " + std::to_string(gen.GridSize) + ", total HP " +
                               Methods::NotateInt(BigDouble(gen.TotalHp), 2) + ".";
  EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << expected;
  EXPECT_GT(f.SolidCount(), 0);
}

TEST_F(Field, MatchesTheGeneratorCellForCell) {
  AsteroidField f(*run, 1);
  const auto gen = AsteroidFieldGenerator::Generate(config, 1, 1);
  ASSERT_EQ(f.Size(), gen.GridSize);
  for (std::int32_t k = 0; k < f.Size() * f.Size(); ++k) {
    ASSERT_EQ(f.Grid().Hp(k), gen.Hp[k]);
    // The kind is compared for solid cells only, since it has no use where there is no rock.
    if (gen.Hp[k] > 0) {
      ASSERT_EQ(f.Grid().KindAt(k), gen.Kinds[k]);
    }
  }
  EXPECT_EQ(f.TotalCells(), f.SolidCount());
  EXPECT_EQ(f.CurrentChunk(), 0);
  // One cell is one world unit, the grid centred on the origin.
  EXPECT_FLOAT_EQ(f.CellToWorld(0, 0).x, -f.Size() * 0.5f + 0.5f);
  // The result is a continuous position, not an index. The centre of cell 7 is 7.5, and rounding
  // down gives the cell.
  const Vec2 back = f.WorldToCell(f.CellToWorld(7, 9));
  EXPECT_FLOAT_EQ(back.x, 7.5f);
  EXPECT_FLOAT_EQ(back.y, 9.5f);
}

// The payout follows the cell's original HP, not the damage of the last hit. A gold cell of 100 HP
// is hit for 25, saved and restored at 75, and still pays 100 * 10 = 1000 when it breaks.
TEST_F(Field, DestroyedCellsPayTheirFullHp) {
  AsteroidField f(*run, 1);
  const std::int32_t gold = FirstCellOf(f, BlockKind::Gold);
  ASSERT_GE(gold, 0);
  const double full = f.Grid().Hp(gold);
  const std::int32_t x = gold % f.Size(), y = gold / f.Size();
  EXPECT_FALSE(f.Hit(x, y, full * 0.25));
  // Writes the damage into the run's state. Without this the next field would start with the cell
  // at full HP.
  f.Capture();

  AsteroidField restored(*run, 1);
  EXPECT_EQ(restored.TotalCells(), f.TotalCells());
  EXPECT_DOUBLE_EQ(restored.Grid().Hp(gold), full * 0.75);
  std::vector<double> paid;
  restored.CellPaid.Connect([&](std::int32_t, std::int32_t, const BigDouble& acr, BlockKind k) {
    EXPECT_EQ(k, BlockKind::Gold);
    paid.push_back(acr.ToDouble());
  });
  EXPECT_TRUE(restored.Hit(x, y, full));
  ASSERT_EQ(paid.size(), 1u);
  EXPECT_DOUBLE_EQ(paid[0], full * 10);
  // Cells that are empty or lie outside the grid refuse the hit, and neither case pays.
  EXPECT_FALSE(restored.Hit(x, y, full));  // empty now
  EXPECT_FALSE(restored.Hit(-3, 2, full));
}

TEST_F(Field, RestoredDamageCountsTowardProgress) {
  {
    // The inner block ends this field before the next one is built, so the progress seen there can
    // come from the captured state alone.
    AsteroidField f(*run, 1);
    ClearRock(f, 0);
    f.Capture();
  }
  AsteroidField f(*run, 1);
  EXPECT_EQ(f.RockCellsLeft(0), 0);
  EXPECT_EQ(f.CurrentChunk(), 1);
  EXPECT_LT(f.SolidCount(), f.TotalCells());
}

// The current rock is the first in the list that still has cells. Emptying rock 1 leaves it at 0,
// and emptying rock 0 then moves it straight to 2. When none is left it is -1.
TEST_F(Field, CurrentRockSkipsRocksEmptiedOutOfOrder) {
  AsteroidField f(*run, 1);
  std::vector<std::int32_t> cleared;
  f.RockCleared.Connect([&](std::int32_t r) { cleared.push_back(r); });
  ClearRock(f, 1);
  EXPECT_EQ(f.CurrentChunk(), 0);
  ClearRock(f, 0);
  EXPECT_EQ(f.CurrentChunk(), 2);
  EXPECT_EQ(cleared, (std::vector<std::int32_t>{1, 0}));
  int cleared_events = 0;
  f.Cleared.Connect([&] { ++cleared_events; });
  for (std::int32_t r = 0; r < f.RockCount(); ++r) ClearRock(f, r);
  EXPECT_EQ(f.CurrentChunk(), -1);
  EXPECT_EQ(f.SolidCount(), 0);
  EXPECT_EQ(cleared_events, 1);
  // A repeated report must not clear the field twice, since completing a field pays gems.
  f.Grid().AllCleared.Emit();  // the grid reporting it again
  EXPECT_EQ(cleared_events, 1);
}

TEST_F(Field, SplashCoversADisc) {
  AsteroidField f(*run, 1);
  // A cell deep inside the main rock: its neighbours are solid.
  std::int32_t centre = -1;
  // Looks for a solid 5 by 5 block, because the splash counts solid cells only and the largest
  // radius tested reaches two cells out.
  for (std::int32_t k = 0; k < f.Size() * f.Size() && centre < 0; ++k) {
    const std::int32_t x = k % f.Size(), y = k / f.Size();
    bool inner = true;
    for (std::int32_t dy = -2; dy <= 2; ++dy)
      for (std::int32_t dx = -2; dx <= 2; ++dx) inner = inner && f.IsSolid(x + dx, y + dy);
    if (inner) centre = k;
  }
  ASSERT_GE(centre, 0);
  const std::int32_t x = centre % f.Size(), y = centre / f.Size();
  struct Case {
    float radius;
    std::int32_t cells;
  };
  // A cell is hit when its centre lies within the radius. Radius 1 takes the centre and four
  // neighbours, 1.5 adds the diagonals at about 1.41, and 2 adds the four cells two steps away.
  // The damage is tiny so that no cell breaks between the cases.
  for (Case c : {Case{0, 1}, Case{1, 5}, Case{1.5f, 9}, Case{2, 13}})
    EXPECT_EQ(f.SplashEven(x, y, c.radius, 1e-9), c.cells) << c.radius;

  // Damage dealt between `Begin(3)` and `End` is booked to weapon 3, and the five shares must add
  // up to the full 5.
  run->stats.Begin(3);
  EXPECT_EQ(f.SplashEven(x, y, 1, 5), 5);  // one HP each, less than any cell holds
  run->stats.End();
  EXPECT_NEAR(run->stats.Damage(3).ToDouble(), 5, 1e-9);
  EXPECT_EQ(f.HitEven({0, 1, 2}, 100), 0);  // empty corner cells
}

TEST_F(Field, ShareIsFixedBeforeThePass) {
  AsteroidField f(*run, 1);
  std::vector<std::int32_t> cells;
  f.RockCells(0, cells);
  ASSERT_GE(cells.size(), 3u);
  cells.resize(3);
  // These values are read before the first cell is emptied below, as afterwards its HP would be
  // zero.
  const double weakest = std::min({f.Grid().Hp(cells[0]), f.Grid().Hp(cells[1]), f.Grid().Hp(cells[2])});
  const double before1 = f.Grid().Hp(cells[1]), before2 = f.Grid().Hp(cells[2]);
  f.Hit(cells[0] % f.Size(), cells[0] / f.Size(), 1e300);
  // Three cells are passed but one is empty, so the damage is split in two. With a weakest cell of
  // 8 HP each remaining cell loses 4, not a third of 8, and since that is less than either holds,
  // both survive.
  EXPECT_EQ(f.HitEven(cells, weakest), 2);
  EXPECT_DOUBLE_EQ(f.Grid().Hp(cells[1]), std::max(0.0, before1 - weakest / 2));
  EXPECT_DOUBLE_EQ(f.Grid().Hp(cells[2]), std::max(0.0, before2 - weakest / 2));
}

}  // namespace
}  // namespace orv::events
