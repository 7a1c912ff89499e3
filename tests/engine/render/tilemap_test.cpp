// Tilemap bookkeeping: chunks, dirty tracking, colour locks, grid coordinates.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/render/camera.h"
#include "engine/render/tilemap.h"

namespace orv {
namespace {

// Records what a renderer submits, without a GL context.
class RecordingContext final : public DrawContext {
 public:
  // The view is fixed for the life of the context, so a test chooses what gets culled by building
  // a new context.
  explicit RecordingContext(Bounds view) : view_(view) {}
  const Camera& GetCamera() const override {
    // ADD_FAILURE records the failure but does not leave the function, and there is no Camera here
    // to return a reference to, so the abort has to end the run.
    ADD_FAILURE() << "tilemaps do not ask for the camera";
    std::abort();
  }
  Bounds ViewBounds() const override { return view_; }
  // Hands out scratch storage sized to the request. Triangles and Quads share verts_, so a span
  // from one call may no longer be valid after the next call to either.
  Geometry Triangles(const DrawState&, int v, int i) override {
    verts_.resize(v);
    idx_.resize(i);
    return {verts_, idx_};
  }
  std::span<BatchVertex> Quads(const DrawState&, int q) override {
    // Four vertices a quad and no indices, so idx_ is left alone.
    verts_.resize(4 * q);
    return verts_;
  }
  using DrawContext::DrawMesh;
  // Stores one entry per draw in both lists, so meshes.size() is the number of draws and index i
  // in each list belongs to the same draw. Only the addresses are kept; the meshes belong to the
  // caller.
  void DrawMesh(const DrawState& state, Mesh& mesh, const Matrix4x4&, const MeshPart&) override {
    meshes.push_back(&mesh);
    textures.push_back(state.texture);
  }
  std::vector<Mesh*> meshes;
  std::vector<Texture*> textures;

 private:
  Bounds view_;
  std::vector<BatchVertex> verts_;
  std::vector<std::uint32_t> idx_;
};

// Wide enough that none of the chunks in these tests is culled, so every rebuild count comes from
// dirtiness alone.
const Bounds kEverywhere{{0, 0, 0}, {1e6f, 1e6f, 1e6f}};

class TilemapTest : public ::testing::Test {
 protected:
  // Both maps are children of the one grid object, so a change to grid_ or to its transform
  // affects the two alike.
  void SetUp() override {
    grid_go_ = GameObject::Create("Grid");
    grid_ = grid_go_->AddComponent<Grid>();
    GameObject* a = GameObject::Create("Inside", grid_go_->transform());
    GameObject* b = GameObject::Create("Stroke", grid_go_->transform());
    inside_ = a->AddComponent<Tilemap>();
    stroke_ = b->AddComponent<Tilemap>();
    stroke_->SetSortingOrder(1);
    tile_ = std::make_shared<Tile>();
    // Red differs from the white that empty cells report and from the green and blue the tests
    // write, so GetColor tells which source won.
    tile_->color = Color::red();
  }
  void TearDown() override { Engine::Reset(); }

  // These pointers own nothing; SetUp fills them again for each test.
  GameObject* grid_go_ = nullptr;
  Grid* grid_ = nullptr;
  Tilemap* inside_ = nullptr;
  Tilemap* stroke_ = nullptr;
  TilePtr tile_;
};

TEST_F(TilemapTest, ChunksFollowTheCellsThatHoldTiles) {
  struct Case {
    std::vector<Vec3Int> cells;
    int chunks;
    // Origin and size, not two corners: cells x = -33 to 100 and y = 5 to 64 give a size of 134 by
    // 60.
    BoundsInt bounds;
  };
  // Chunks are 32 cells on a side and the index rounds down, also below zero: 31 is in chunk 0, 32
  // in chunk 1, -1 and -32 in chunk -1, and -33 in chunk -2. Rounding towards zero would put -1
  // and 0 into one chunk and fail the fourth case.
  const Case cases[] = {
      {{{0, 0}}, 1, {{0, 0, 0}, {1, 1, 1}}},
      {{{0, 0}, {31, 31}}, 1, {{0, 0, 0}, {32, 32, 1}}},
      {{{0, 0}, {32, 0}}, 2, {{0, 0, 0}, {33, 1, 1}}},
      {{{-1, -1}, {0, 0}}, 2, {{-1, -1, 0}, {2, 2, 1}}},
      {{{-33, 5}, {-32, 5}, {100, 64}}, 3, {{-33, 5, 0}, {134, 60, 1}}},
  };
  for (const Case& c : cases) {
    // Clears the previous case's tiles, so the counts do not add up. The last case is not cleared:
    // the checks after the loop start from its three cells.
    inside_->ClearAllTiles();
    for (Vec3Int cell : c.cells) inside_->SetTile(cell, tile_);
    EXPECT_EQ(inside_->TileCount(), static_cast<int>(c.cells.size()));
    EXPECT_EQ(inside_->ChunkCount(), c.chunks);
    EXPECT_EQ(inside_->CellBounds(), c.bounds);
    for (Vec3Int cell : c.cells) EXPECT_TRUE(inside_->HasTile(cell));
  }
  // Removing the last tile of a chunk drops the chunk; removing an empty cell does nothing.
  inside_->SetTile({100, 64}, nullptr);
  // The line above has already emptied this cell and dropped its chunk, so the tile count must
  // fall from 3 to 2 just once.
  inside_->SetTile({100, 64}, nullptr);
  inside_->SetTile({7, 7}, nullptr);
  EXPECT_EQ(inside_->TileCount(), 2);
  EXPECT_EQ(inside_->ChunkCount(), 2);  // x = -33 and -32 lie on either side of a chunk edge
  // Bounds shrink as well as grow: without {100, 64} the width goes from 134 to 2 and the height
  // from 60 to 1.
  EXPECT_EQ(inside_->CellBounds(), (BoundsInt{{-33, 5, 0}, {2, 1, 1}}));
  inside_->ClearAllTiles();
  EXPECT_EQ(inside_->CellBounds(), BoundsInt{});
  EXPECT_EQ(stroke_->TileCount(), 0);  // the other layer on the grid is its own map
}

TEST_F(TilemapTest, OnlyChangedChunksRebuild) {
  std::vector<Vec3Int> cells;
  std::vector<TilePtr> tiles;
  // Starting at the origin, 64 by 64 cells fill exactly two by two chunks, with no chunk partly
  // used.
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) {
      cells.push_back({x, y});
      tiles.push_back(tile_);
    }
  inside_->SetTiles(cells, tiles);
  ASSERT_EQ(inside_->ChunkCount(), 4);
  // Setting tiles only marks the chunks; the meshes are built in Submit, which brings this count
  // back to 0.
  EXPECT_EQ(inside_->DirtyChunkCount(), 4);

  RecordingContext ctx(kEverywhere);
  inside_->Submit(ctx);
  EXPECT_EQ(inside_->DirtyChunkCount(), 0);
  EXPECT_EQ(inside_->ChunkRebuilds(), 4u);
  EXPECT_EQ(ctx.meshes.size(), 4u);
  // A full chunk has 1024 tiles with four vertices each, 4096 in all.
  EXPECT_EQ(ctx.meshes[0]->VertexCount(), 32 * 32 * 4);

  struct Step {
    const char* name;
    std::function<void()> change;
    // The rebuilds expected in the next Submit. They are measured with ChunkRebuilds and not
    // DirtyChunkCount, so a change that is noticed only during Submit counts too.
    int dirty;
  };
  // The steps build on each other and must keep their order: the colour step needs the unlock
  // before it, and the repeat needs the colour already in place. Cells {40, 3} and {3, 40} lie in
  // chunks (1, 0) and (0, 1), hence two rebuilds; both chunks still hold tiles, so the tint step
  // finds all four.
  const Step steps[] = {
      {"nothing changed", [] {}, 0},
      {"a colour in a locked cell is ignored", [&] { inside_->SetColor({1, 1}, Color::blue()); }, 0},
      {"unlocking alone redraws nothing", [&] { inside_->SetTileFlags({1, 1}, TileFlags::LockTransform); }, 0},
      {"an unlocked colour", [&] { inside_->SetColor({1, 1}, Color::blue()); }, 1},
      {"the same colour again", [&] { inside_->SetColor({1, 1}, Color::blue()); }, 0},
      {"tiles in two chunks", [&] {
         inside_->SetTile({40, 3}, nullptr);
         inside_->SetTile({3, 40}, nullptr);
       }, 2},
      {"the map tint", [&] { inside_->color = Color::gray(); }, 4},
      {"the grid's cell size", [&] { grid_->cellSize = {2, 2, 0}; }, 4},
  };
  // The counter runs on from the first Submit, so each step is judged by the difference and then
  // moves the base forward.
  std::uint64_t rebuilds = inside_->ChunkRebuilds();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.name);
    s.change();
    RecordingContext c2(kEverywhere);
    inside_->Submit(c2);
    EXPECT_EQ(inside_->ChunkRebuilds() - rebuilds, static_cast<std::uint64_t>(s.dirty));
    rebuilds = inside_->ChunkRebuilds();
  }
  // Chunks outside the view are not drawn.
  RecordingContext corner({{10, 10, 0}, {1, 1, 1}});
  // The last step left cells 2 units wide, so chunk (0, 0) spans 64 units and this small view
  // around (10, 10) lies well inside it.
  inside_->Submit(corner);
  EXPECT_EQ(corner.meshes.size(), 1u);
}

TEST_F(TilemapTest, ColourAndFlagsPerCell) {
  inside_->SetTile({2, 3}, tile_);
  // The test set no flags on tile_, so a default Tile locks the colour of the cells it is put in.
  EXPECT_EQ(inside_->GetTileFlags({2, 3}), TileFlags::LockColor);
  inside_->SetColor({2, 3}, Color::green());
  EXPECT_EQ(inside_->GetColor({2, 3}), Color::red());  // locked: the tile's colour

  // SetTileFlags replaces the whole set, so naming only LockTransform also lifts the colour lock.
  // AddTileFlags below merges instead, which makes the two locks LockAll.
  inside_->SetTileFlags({2, 3}, TileFlags::LockTransform);
  inside_->SetColor({2, 3}, Color::green());
  EXPECT_EQ(inside_->GetColor({2, 3}), Color::green());
  inside_->AddTileFlags({2, 3}, TileFlags::LockColor);
  EXPECT_EQ(inside_->GetTileFlags({2, 3}), TileFlags::LockAll);
  inside_->RemoveTileFlags({2, 3}, TileFlags::LockAll);
  EXPECT_EQ(inside_->GetTileFlags({2, 3}), TileFlags::None);

  // Setting the tile again restores its own colour and flags.
  inside_->SetTile({2, 3}, tile_);
  EXPECT_EQ(inside_->GetColor({2, 3}), Color::red());
  EXPECT_EQ(inside_->GetTileFlags({2, 3}), TileFlags::LockColor);

  // Empty cells: white, no flags, and writes to them do nothing.
  inside_->SetColor({9, 9}, Color::blue());
  inside_->SetTileFlags({9, 9}, TileFlags::LockAll);
  EXPECT_FALSE(inside_->HasTile({9, 9}));
  EXPECT_EQ(inside_->GetColor({9, 9}), Color::white());
  EXPECT_EQ(inside_->GetTileFlags({9, 9}), TileFlags::None);
  EXPECT_EQ(inside_->GetTile({2, 3}), tile_);

  // Bulk writes need matching lists.
  const Vec3Int cells[] = {{0, 0}, {1, 0}};
  const TilePtr one[] = {tile_};
  inside_->SetTiles(cells, one);
  // The whole call is refused: writing as far as the shorter list reaches would have filled {0,
  // 0}.
  EXPECT_FALSE(inside_->HasTile({0, 0}));
}

TEST_F(TilemapTest, GridCoordinates) {
  grid_->cellSize = {0.5f, 0.5f, 0};
  grid_go_->transform()->setPosition({-4, -4, 0});
  struct Case {
    Vec3Int cell;
    Vec3 corner, centre;
  };
  // A corner is the grid's position plus cell times cell size, and the centre lies half a cell
  // further. For {3, 1}, x is -4 + 3 * 0.5 = -2.5 and the centre -2.25; for {-2, 0}, x is -4 - 1 =
  // -5.
  const Case cases[] = {{{0, 0}, {-4, -4, 0}, {-3.75f, -3.75f, 0}},
                        {{3, 1}, {-2.5f, -3.5f, 0}, {-2.25f, -3.25f, 0}},
                        {{-2, 0}, {-5, -4, 0}, {-4.75f, -3.75f, 0}}};
  for (const Case& c : cases) {
    for (const Tilemap* map : {inside_, stroke_}) {
      Vec3 corner = map->CellToWorld(c.cell), centre = map->GetCellCenterWorld(c.cell);
      EXPECT_FLOAT_EQ(corner.x, c.corner.x);
      EXPECT_FLOAT_EQ(corner.y, c.corner.y);
      EXPECT_FLOAT_EQ(centre.x, c.centre.x);
      EXPECT_FLOAT_EQ(centre.y, c.centre.y);
      // The way back starts from the centre, a quarter unit from each edge, so rounding cannot tip
      // the point into a neighbouring cell.
      EXPECT_EQ(map->WorldToCell(c.centre), c.cell);
    }
    EXPECT_EQ(grid_->WorldToCell(c.centre), c.cell);
    EXPECT_FLOAT_EQ(grid_->GetCellCenterWorld(c.cell).x, c.centre.x);
  }
  EXPECT_EQ(inside_->LayoutGrid(), grid_);
}

}  // namespace
}  // namespace orv
