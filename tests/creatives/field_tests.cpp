// The cell grid, its shapes and the ring of bricks.
#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "creatives/field.h"

namespace orv::creatives {
namespace {

using Tile = DestructibleField::Tile;

// A grid of unit cells whose lower-left corner is at the world origin.
DestructibleField Grid(int w, int h) {
  DestructibleField f;
  f.Build(w, h, 1, Vec2(w / 2.0f, h / 2.0f), Color::white(), Color::white());
  return f;
}

DestructibleField::Inside Points(std::set<std::pair<float, float>> in) {
  return [in](float x, float y) { return in.count({x, y}) > 0; };
}

// A full grid broken down to the listed cells.
void OnlyCells(DestructibleField& f, const std::set<std::pair<int, int>>& keep) {
  f.SetCells([](float, float) { return true; });
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x)
      if (!keep.count({x, y})) f.DamageCell(x, y, 1);
}

int SolidCells(const DestructibleField& f) {
  int n = 0;
  for (int y = 0; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) n += f.IsSolid(x, y);
  return n;
}

struct CornerCase {
  std::set<std::pair<float, float>> inside;
  Tile tile;
};

TEST(GridClassify, CornersDecideTheTile) {
  const std::vector<CornerCase> cases = {
      {{}, Tile::Empty},
      {{{0, 0}}, Tile::Empty},
      {{{0, 0}, {1, 0}}, Tile::Full},
      {{{0, 0}, {1, 1}}, Tile::Full},  // two diagonal corners
      {{{0, 0}, {1, 0}, {0, 1}, {1, 1}}, Tile::Full},
  };
  for (const auto& c : cases) {
    DestructibleField f = Grid(1, 1);
    f.SetCells(Points(c.inside));
    EXPECT_EQ(f.TileAt(0, 0), c.tile);
    EXPECT_EQ(f.SolidCount(), c.tile == Tile::Empty ? 0 : 1);
  }
}

TEST(GridClassify, ALoneTriangleFillsAndADiagonalRunStays) {
  // Below the line y = x: every cell on the diagonal misses its top-left corner.
  DestructibleField run = Grid(4, 4);
  run.SetCells([](float x, float y) { return y <= x; });
  for (int i = 0; i < 4; ++i) EXPECT_EQ(run.TileAt(i, i), Tile::TriBR) << i;
  // One three-corner cell with no neighbour of its kind becomes full.
  DestructibleField lone = Grid(3, 3);
  lone.SetCells([](float x, float y) { return x + y <= 1.2f; });
  EXPECT_EQ(lone.TileAt(0, 0), Tile::Full);
  EXPECT_EQ(lone.SolidCount(), 1);
}

TEST(GridCarve, ARadiusInCellsRoundsHalfToEven) {
  struct Case {
    float radius;
    int broken;
  };
  for (const Case c : {Case{0.5f, 1}, Case{1.0f, 9}, Case{1.5f, 25}, Case{2.5f, 25}, Case{0, 1}}) {
    DestructibleField f = Grid(20, 20);
    f.SetCells(FieldShape::Make(FieldShapeKind::Rect, 20, 20, 0, 0, 0, 0, true, 1, 0, 1, 0));
    f.CarveWorld({10.5f, 10.5f, 0}, c.radius, 1);
    EXPECT_EQ(f.TotalDestroyed(), c.broken) << c.radius;
    EXPECT_EQ(f.SolidCount(), 400 - c.broken);
  }
}

TEST(GridCarve, APartlyOutsideCarveBreaksOnlyCellsInside) {
  DestructibleField f = Grid(4, 4);
  f.SetCells([](float, float) { return true; });
  f.CarveWorld({0.5f, 0.5f, 0}, 1, 1);  // 3 x 3 around the corner cell
  EXPECT_EQ(f.TotalDestroyed(), 4);
}

TEST(GridCarve, ARayBreaksEverySolidCellItSamples) {
  DestructibleField f = Grid(1, 12);
  f.SetCells([](float, float) { return true; });
  f.CarveRayWorld({0.5f, 0.25f, 0}, {0, 1}, 10, 0, 1);
  // 20 half-cell samples from y 0.25 reach y 10.25: cells 0 to 10.
  EXPECT_EQ(f.TotalDestroyed(), 11);
  EXPECT_TRUE(f.IsSolid(0, 11));
  f.CarveRayWorld({0.5f, 0.5f, 0}, {0, 0}, 10, 0, 1);  // no direction: nothing
  EXPECT_EQ(f.TotalDestroyed(), 11);
}

TEST(GridRay, StartsHalfACellAheadAndMayReportTheStartCell) {
  DestructibleField f = Grid(4, 4);
  OnlyCells(f, {{1, 1}});
  Vec3 hit;
  ASSERT_TRUE(f.RaycastWorld({1.1f, 1.5f, 0}, {1, 0}, 3, &hit));
  EXPECT_EQ(hit, Vec3(1.5f, 1.5f, 0));
  EXPECT_FALSE(f.RaycastWorld({0.5f, 0.5f, 0}, {0, 1}, 3, &hit));
  EXPECT_EQ(hit, Vec3(0.5f, 0.5f, 0));
}

// Rays from off the grid: each reaches the first cell it samples inside (its reach is rounded up
// to whole half-cell steps), and one that never comes within the grid hits nothing.
TEST(GridRay, FromOffTheGridItHitsTheFirstCellItEnters) {
  DestructibleField f = Grid(4, 4);
  f.SetCells([](float, float) { return true; });
  const struct {
    Vec3 from;
    Vec2 dir;
    float dist;
    bool hits;
    Vec3 cell;
  } cases[] = {
      {{-2, 1.5f, 0}, {1, 0}, 3, true, {0.5f, 1.5f, 0}},     // from the left
      {{-2, 1.5f, 0}, {1, 0}, 1.9f, true, {0.5f, 1.5f, 0}},  // 3.8 steps round up to 4: the edge
      {{-2, 1.5f, 0}, {1, 0}, 1.4f, false, {}},              // three steps stop half a cell short
      {{6, 2.5f, 0}, {-1, 0}, 3, true, {3.5f, 2.5f, 0}},     // from the right
      {{1.5f, -3, 0}, {0, 1}, 4, true, {1.5f, 0.5f, 0}},     // from below
      {{2.5f, 7, 0}, {0, -1}, 4, true, {2.5f, 3.5f, 0}},     // from above
      {{-1, -1, 0}, {1, 1}, 3, true, {0.5f, 0.5f, 0}},       // across the corner
      {{-2, 1.5f, 0}, {-1, 0}, 10, false, {}},               // away from it
      {{-2, 5, 0}, {1, 0}, 10, false, {}},                   // past it, above
  };
  for (const auto& c : cases) {
    Vec3 hit;
    EXPECT_EQ(f.RaycastWorld(c.from, c.dir, c.dist, &hit), c.hits) << c.from.x << "," << c.from.y << " dist " << c.dist;
    if (c.hits) { EXPECT_EQ(hit, c.cell) << c.from.x << "," << c.from.y; }
  }
}

// A turned field is hit where its cells have turned to: a quarter turn about the centre takes the
// lower-left cell to the lower right.
TEST(GridRay, ATurnedFieldIsHitWhereItsCellsNowAre) {
  DestructibleField f = Grid(4, 4);
  OnlyCells(f, {{0, 0}});
  Vec3 hit;
  ASSERT_TRUE(f.RaycastWorld({-2, 0.5f, 0}, {1, 0}, 3, &hit));
  f.rotation_speed = 90;
  f.Tick(1);
  EXPECT_FALSE(f.RaycastWorld({-2, 0.5f, 0}, {1, 0}, 3, &hit)) << "the old place is empty";
  ASSERT_TRUE(f.RaycastWorld({6, 0.5f, 0}, {-1, 0}, 4, &hit));
  EXPECT_NEAR(hit.x, 3.5f, 1e-4);
  EXPECT_NEAR(hit.y, 0.5f, 1e-4);
  EXPECT_TRUE(f.IsSolidWorld({3.5f, 0.5f, 0}));
  EXPECT_FALSE(f.IsSolidWorld({0.5f, 0.5f, 0}));
}

TEST(GridNearest, TiesGoToTheRingOrder) {
  // From cell (5, 5): (3, 4) lies nearer in a straight line than (7, 3), but the ring at distance 2
  // scans its bottom row first.
  DestructibleField f = Grid(10, 10);
  OnlyCells(f, {{3, 4}, {7, 3}});
  int x = -1, y = -1;
  ASSERT_TRUE(f.FindNearestSolid({5.5f, 5.5f}, 100, &x, &y));
  EXPECT_EQ(std::make_pair(x, y), std::make_pair(7, 3));
  DestructibleField empty = Grid(10, 10);
  EXPECT_FALSE(empty.FindNearestSolid({-500, 5}, 100000, &x, &y));
}

TEST(GridIslands, ACutBelowTheTopAnchorDropsOnePiece) {
  std::vector<FallingFragment> fragments;
  DestructibleField f = Grid(6, 6);
  f.SetCells([](float, float) { return true; });
  f.EnableFallingIslands(IslandAnchor::Top, 18, 0, 1.5f, 2, 0.5f, 3, &fragments);
  for (int x = 0; x < 6; ++x) f.DamageCell(x, 3, 1);
  f.LateTick();
  ASSERT_EQ(fragments.size(), 1u);
  EXPECT_EQ(fragments[0].fill.indices.size(), 3u * 2 * 18);  // 18 full cells, two triangles each
  EXPECT_EQ(f.TotalDestroyed(), 6);
  EXPECT_EQ(f.SolidCount(), 12);
  for (int x = 0; x < 6; ++x) EXPECT_FALSE(f.IsSolid(x, 0));
}

TEST(GridIslands, APieceBelowTheSmallestVanishesWithoutAFragment) {
  std::vector<FallingFragment> fragments;
  DestructibleField f = Grid(4, 4);
  f.SetCells([](float, float) { return true; });
  f.EnableFallingIslands(IslandAnchor::Top, 18, 0, 1.5f, 2, 0.5f, 3, &fragments);
  // Leave two cells (0, 0) and (1, 0) cut off.
  for (int x = 0; x < 4; ++x) f.DamageCell(x, 1, 1);
  f.DamageCell(2, 0, 1);
  f.DamageCell(3, 0, 1);
  f.LateTick();
  EXPECT_TRUE(fragments.empty());
  EXPECT_FALSE(f.IsSolid(0, 0));
  EXPECT_EQ(f.TotalDestroyed(), 6);
}

TEST(GridIslands, NoAnchorKeepsTheFirstOfEqualPieces) {
  std::vector<FallingFragment> fragments;
  DestructibleField f = Grid(5, 1);
  f.SetCells([](float, float) { return true; });
  f.EnableFallingIslands(IslandAnchor::None, 18, 0, 1.5f, 2, 0.5f, 1, &fragments);
  f.DamageCell(2, 0, 1);  // pieces {0, 1} and {3, 4}
  f.LateTick();
  EXPECT_TRUE(f.IsSolid(0, 0));
  EXPECT_TRUE(f.IsSolid(1, 0));
  EXPECT_FALSE(f.IsSolid(3, 0));
  EXPECT_EQ(fragments.size(), 1u);
}

TEST(GridRing, CarvedCellsStayBrokenAsTheRingCloses) {
  DestructibleField f = Grid(40, 40);
  f.SetupClosingRing(1, 0.5f, 0.1f, 4);
  ASSERT_TRUE(f.IsSolid(20, 36));
  f.DamageCell(20, 36, 1);
  f.DamageCell(20, 27, 1);  // inside the hole: nothing there yet
  const float inner = f.RingInner();
  for (int i = 0; i < 60; ++i) f.Tick(1 / 30.0f);
  EXPECT_LT(f.RingInner(), inner);
  EXPECT_FALSE(f.IsSolid(20, 36));
  EXPECT_TRUE(f.IsSolid(20, 27));  // the ring grew over the unbroken cell
  EXPECT_EQ(f.SolidCount(), SolidCells(f));
}

TEST(GridMotion, AZeroStepFreezesScrollRingAndTurn) {
  DestructibleField f = Grid(10, 10);
  f.scroll_velocity = {1, 0};
  f.rotation_speed = 30;
  f.Tick(0);
  EXPECT_EQ(f.Origin(), Vec2(0, 0));
  EXPECT_EQ(f.Rotation(), 0);
  f.Tick(0.5f);
  EXPECT_NEAR(f.Rotation(), 15, 1e-4);
  // It turns about its centre, which moved with the scroll.
  EXPECT_NEAR(f.CenterWorld().x, 5.5f, 1e-4);
  EXPECT_NEAR(f.CenterWorld().y, 5, 1e-4);
}

struct ShapeCase {
  FieldShapeKind kind;
  int w, h;
  float thickness;
  int cells;
};

TEST(FieldShapes, CellCounts) {
  const std::vector<ShapeCase> cases = {
      {FieldShapeKind::Rect, 5, 3, 0, 15},
      {FieldShapeKind::Disk, 4, 4, 0, 12},  // the four corner cells stay out
      {FieldShapeKind::Ring, 4, 4, 1, 12},  // full thickness is the disk
      {FieldShapeKind::Oval, 4, 4, 0, 12},
  };
  for (const auto& c : cases) {
    DestructibleField f = Grid(c.w, c.h);
    f.SetCells(FieldShape::Make(c.kind, c.w, c.h, c.thickness, 0, 0, 0, true, 1, 0, 1, 0));
    EXPECT_EQ(f.SolidCount(), c.cells) << static_cast<int>(c.kind);
  }
}

TEST(FieldShapes, TriangleHeightFollowsTheWidth) {
  struct Case {
    int w, h, rows;
  };
  for (const Case c : {Case{140, 420, 70}, Case{3, 420, 2}}) {
    auto inside = FieldShape::Make(FieldShapeKind::Triangle, c.w, c.h, 0, 0, 0, 0, true, 1, 0, 1, 0);
    EXPECT_TRUE(inside(static_cast<float>(RoundHalfEven(c.w / 2.0f)), static_cast<float>(c.rows)));
    EXPECT_FALSE(inside(static_cast<float>(RoundHalfEven(c.w / 2.0f)), c.rows + 0.01f));
  }
}

TEST(FieldShapes, DefaultTerrainIsSolidAboveItsNoisyFloor) {
  CreativeConfig c;
  BuiltField built = CreativeFieldBuilder::Build(c, nullptr, nullptr, nullptr);
  ASSERT_NE(built.grid, nullptr);
  const DestructibleField& f = *built.grid;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < f.Width(); ++x) ASSERT_FALSE(f.IsSolid(x, y)) << x << "," << y;
  for (int y = 102; y < f.Height(); ++y)
    for (int x = 0; x < f.Width(); ++x) ASSERT_TRUE(f.IsSolid(x, y)) << x << "," << y;
}

TEST(FieldShapes, ANegativeSeedGivesAnotherOutline) {
  auto a = FieldShape::Make(FieldShapeKind::Terrain, 140, 420, 0, 0.12f, 0.12f, 0.06f, true, 1, 0, 1, 12345);
  auto b = FieldShape::Make(FieldShapeKind::Terrain, 140, 420, 0, 0.12f, 0.12f, 0.06f, true, 1, 0, 1, -12345);
  int differ = 0;
  for (int x = 0; x < 140; ++x)
    for (int y = 50; y < 102; ++y) differ += a(static_cast<float>(x), static_cast<float>(y)) != b(static_cast<float>(x), static_cast<float>(y));
  EXPECT_GT(differ, 0);
}

TEST(FieldBuilder, StylesMakeTheirField) {
  CreativeConfig c;
  c.Field.Style = FieldStyle::BrickRing;
  BuiltField bricks = CreativeFieldBuilder::Build(c, nullptr, nullptr, nullptr);
  EXPECT_NE(bricks.bricks, nullptr);
  EXPECT_EQ(bricks.grid, nullptr);
  c.Field.Style = FieldStyle::ClosingRing;
  c.Field.FallingIslands = true;
  c.Field.Width = c.Field.Height = 60;
  std::vector<FallingFragment> fragments;
  BuiltField ring = CreativeFieldBuilder::Build(c, nullptr, nullptr, &fragments);
  ASSERT_NE(ring.grid, nullptr);
  EXPECT_TRUE(ring.grid->RingMode());
  // Islands stay off on a closing ring: cutting it through leaves every piece in place.
  for (int x = 0; x < 60; ++x) ring.grid->DamageCell(x, 30, 1);
  ring.grid->LateTick();
  EXPECT_TRUE(fragments.empty());
}

TEST(FieldSparks, EachBrokenCellThrowsOneBurst) {
  std::vector<SparkBurst> sparks;
  SparkLook look;
  look.burst = 7;
  DestructibleField f = Grid(3, 3);
  f.SetSparks(&look, &sparks);
  f.SetCells([](float, float) { return true; });
  f.CarveWorld({1.5f, 1.5f, 0}, 1, 1);
  ASSERT_EQ(sparks.size(), 9u);
  EXPECT_EQ(sparks[0].count, 7);
  EXPECT_EQ(sparks[0].at, Vec3(0.5f, 0.5f, 0));
}

BrickField DefaultBricks() {
  BrickField b;
  b.Setup({0, 0}, 1.6f, 14, 0.4f, 0, 0.3f, 0.14f, 0.7f, Color::white(), Color::white());
  return b;
}

TEST(Bricks, DefaultSettingsLayThirtyTwoBandsOfThirtyFour) {
  BrickField b = DefaultBricks();
  ASSERT_EQ(b.Rings().size(), 32u);
  EXPECT_NEAR(b.Rings().back().radius, 14.0f, 1e-3);
  EXPECT_EQ(b.Sectors(), 34);
  EXPECT_NEAR(b.SeamWidth(), 0.056f, 1e-6);
  EXPECT_EQ(b.UnitWorld(), 0.4f);
}

TEST(Bricks, ABandReachingTheCentreComesBackOutsideWhole) {
  BrickField b = DefaultBricks();
  b.Kill(0, 3);
  const float outer = b.Rings().back().radius;
  b.Tick(1.5f / 0.7f);  // band 0 moves from 1.6 to 0.1, below 0.12
  EXPECT_NEAR(b.Rings()[0].radius, outer - 1.5f + 0.4f, 1e-3);
  EXPECT_EQ(b.Rings()[0].alive[3], 1);
  EXPECT_EQ(b.TotalDestroyed(), 1);
  b.SetHoldAdvance(true);
  const float held = b.Rings()[1].radius;
  b.Tick(1);
  EXPECT_EQ(b.Rings()[1].radius, held);
}

TEST(Bricks, CarvingBreaksByDistanceAndRaysOnePerSample) {
  BrickField b = DefaultBricks();
  const Vec3 c = b.BrickCenter(0, 0);
  b.CarveWorld(c, 0, 1);
  EXPECT_EQ(b.TotalDestroyed(), 1);
  b.CarveWorld(c, 0.001f, 1);  // nothing left under the point, and no radius
  EXPECT_EQ(b.TotalDestroyed(), 1);
  EXPECT_FALSE(b.IsSolidWorld(c));
  BrickField r = DefaultBricks();
  r.CarveRayWorld({0, 0, 0}, {1, 0}, 1.7f, 100, 1);  // 9 samples of 0.2 from the centre
  // The samples at 1.6 and 1.8 lie on band 0's brick 0: it breaks once, whatever the radius.
  EXPECT_EQ(r.TotalDestroyed(), 1);
}

TEST(Bricks, SeamsShowOnlyTowardsEmptySpace) {
  BrickField b = DefaultBricks();
  b.Rebuild();
  const std::size_t full = b.EdgeMesh().indices.size();
  b.Kill(5, 10);
  b.Rebuild();
  // Two radial seams on its neighbours, outer arcs of the band below and inner arcs of the band above.
  EXPECT_GT(b.EdgeMesh().indices.size(), full);
  Vec3 hit;
  EXPECT_TRUE(b.NearestSolidWorld(b.BrickCenter(5, 10), 1, &hit));
  EXPECT_NE(hit, b.BrickCenter(5, 10));
}

}  // namespace
}  // namespace orv::creatives

namespace orv::creatives {
namespace {

std::vector<std::uint64_t> ChunkVersions(const DestructibleField& f) {
  std::vector<std::uint64_t> out;
  for (const auto& c : f.Chunks()) out.push_back(c.version);
  return out;
}

TEST(GridMesh, AHitRebuildsOnlyTheChunksItTouches) {
  const int k = DestructibleField::kChunk;
  DestructibleField f = Grid(2 * k, k + 8);  // 2 x 2 chunks
  f.SetCells([](float, float) { return true; });
  f.LateTick();
  std::size_t indices = 0;
  for (const auto& c : f.Chunks()) indices += c.fill.indices.size();
  EXPECT_EQ(indices, static_cast<std::size_t>(2 * k * (k + 8) * 6));
  const auto first = ChunkVersions(f);
  f.DamageCell(5, 5, 1);
  f.LateTick();
  EXPECT_EQ(ChunkVersions(f), (std::vector<std::uint64_t>{first[0] + 1, first[1], first[2], first[3]}));
  f.DamageCell(k - 1, 5, 1);  // on the border: its right neighbour's outline is in the next chunk
  f.LateTick();
  EXPECT_EQ(ChunkVersions(f), (std::vector<std::uint64_t>{first[0] + 2, first[1] + 1, first[2], first[3]}));
  f.LateTick();  // nothing changed: nothing rebuilt
  EXPECT_EQ(ChunkVersions(f)[0], first[0] + 2);
  indices = 0;
  for (const auto& c : f.Chunks()) indices += c.fill.indices.size();
  EXPECT_EQ(indices, static_cast<std::size_t>((2 * k * (k + 8) - 2) * 6));
}

}  // namespace
}  // namespace orv::creatives
