// Cell grids drawn through per-cell data: what reaches the screen, and that a change to a few
// cells uploads and redraws only those cells.
#include <gtest/gtest.h>

#include <vector>

#include "engine/render/cell_grid_renderer.h"
#include "engine/render/draw_recorder.h"
#include "engine/render/tilemap.h"
#include "tests/engine/render/render_fixture.h"

namespace orv::test {
namespace {

constexpr Color32 kBlack{0, 0, 0, 255};
constexpr Color32 kRed{255, 0, 0, 255};
constexpr Color32 kGreen{0, 255, 0, 255};
constexpr Color32 kBlue{0, 0, 255, 255};
constexpr Color32 kWhite{255, 255, 255, 255};

// 16 x 16 cells of 4 x 4 pixels cover the 64 x 64 screen: cell (x, y) spans pixels
// [4x, 4x + 4) x [4y, 4y + 4).
class CellGridTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    MakeCamera();
    grid_go_ = GameObject::Create("Grid");
    grid_go_->transform()->setPosition({-32, -32, 0});
    grid_go_->AddComponent<Grid>()->cellSize = {4, 4, 0};
  }

  CellGridRenderer* Layer(int order, int size = 16) {
    auto* g = GameObject::Create("Layer", grid_go_->transform())->AddComponent<CellGridRenderer>();
    g->Resize(size, size);
    g->SetSortingOrder(order);
    g->DefineTile(1, nullptr);
    return g;
  }

  static Color32 CellPixel(int x, int y, int dx = 2, int dy = 2) { return Pixel(4 * x + dx, 4 * y + dy); }

  static std::vector<Color32> Screen() {
    int w = 0, h = 0;
    return Renderer::ReadScreenPixels(&w, &h);
  }

  // Pixels that differ between two screens, as (x, y) pairs.
  static std::vector<std::pair<int, int>> Diff(const std::vector<Color32>& a, const std::vector<Color32>& b) {
    std::vector<std::pair<int, int>> out;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
      if (!Near(a[i], b[i], 0)) out.emplace_back(static_cast<int>(i % kScreen), static_cast<int>(i / kScreen));
    return out;
  }

  GameObject* grid_go_ = nullptr;
};

TEST_F(CellGridTest, CellsShowTheirTileAndColourInsideTheWindow) {
  CellGridRenderer* g = Layer(0);
  g->SetCell(0, 0, 1, kRed);
  g->SetCell(5, 3, 1, kGreen);
  g->SetCell(15, 15, 1, kBlue);
  g->SetCell(7, 7, 2, kWhite);  // tile 2 has no definition: nothing drawn
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(CellPixel(0, 0), kRed));
  EXPECT_TRUE(Near(CellPixel(0, 0, 0, 0), kRed));
  EXPECT_TRUE(Near(CellPixel(0, 0, 3, 3), kRed));
  EXPECT_TRUE(Near(CellPixel(1, 0, 0, 0), kBlack));
  EXPECT_TRUE(Near(CellPixel(5, 3), kGreen));
  EXPECT_TRUE(Near(CellPixel(15, 15), kBlue));
  EXPECT_TRUE(Near(CellPixel(7, 7), kBlack));
  EXPECT_TRUE(Near(CellPixel(8, 8), kBlack));

  // The window hides what lies outside it; cells beyond the grid are clipped away.
  g->SetWindow({{4, 2, 0}, {40, 40, 1}});
  EXPECT_EQ(g->Window(), (BoundsInt{{4, 2, 0}, {12, 14, 1}}));
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(CellPixel(0, 0), kBlack));
  EXPECT_TRUE(Near(CellPixel(5, 3), kGreen));
  EXPECT_TRUE(Near(CellPixel(15, 15), kBlue));
  g->SetWindow({{20, 20, 0}, {5, 5, 1}});
  EXPECT_EQ(g->Window().size.x, 0);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(CellPixel(5, 3), kBlack));
}

TEST_F(CellGridTest, AChangedCellUploadsAndRedrawsOnlyItself) {
  CellGridRenderer* g = Layer(0);
  g->Fill(1, kBlue);
  Renderer::RenderFrame();
  CellDataTexture::UploadStats first = g->Uploads();
  EXPECT_EQ(first.bytes, 16u * 16u * 5u);  // both textures once, whole
  const std::vector<Color32> before = Screen();

  struct Case {
    const char* name;
    void (*change)(CellGridRenderer&);
    std::uint64_t bytes;
    bool cell_blank;
  };
  const Case cases[] = {
      {"colour", [](CellGridRenderer& c) { c.SetColor(6, 9, kRed); }, 4, false},
      {"tile removed", [](CellGridRenderer& c) { c.ClearCell(6, 9); }, 1, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g->Fill(1, kBlue);
    Renderer::RenderFrame();
    CellDataTexture::UploadStats s0 = g->Uploads();
    c.change(*g);
    EXPECT_GT(g->PendingCells(), 0);
    Renderer::RenderFrame();
    CellDataTexture::UploadStats s1 = g->Uploads();
    EXPECT_EQ(s1.bytes - s0.bytes, c.bytes);
    EXPECT_EQ(s1.calls - s0.calls, 1u);
    EXPECT_EQ(g->PendingCells(), 0);
    auto diff = Diff(before, Screen());
    EXPECT_EQ(diff.size(), 16u);
    for (auto [x, y] : diff) {
      EXPECT_EQ(x / 4, 6);
      EXPECT_EQ(y / 4, 9);
    }
    EXPECT_TRUE(Near(CellPixel(6, 9), c.cell_blank ? kBlack : kRed));
  }

  // A colour that differs in its last byte only is a change too.
  {
    const Color32 was = g->GetColor32(6, 9);
    const CellDataTexture::UploadStats s0 = g->Uploads();
    g->SetColor(6, 9, Color32{was.r, was.g, was.b, static_cast<std::uint8_t>(was.a ^ 1)});
    EXPECT_EQ(g->PendingCells(), 1);
    Renderer::RenderFrame();
    EXPECT_EQ(g->Uploads().bytes - s0.bytes, 4u);
    g->SetColor(6, 9, was);
    Renderer::RenderFrame();
  }

  // An unchanged frame, a repeated value and a moved window upload nothing.
  CellDataTexture::UploadStats s0 = g->Uploads();
  g->SetColor(6, 9, g->GetColor32(6, 9));
  Renderer::RenderFrame();
  g->SetWindow({{2, 2, 0}, {8, 8, 1}});
  Renderer::RenderFrame();
  EXPECT_EQ(g->Uploads().bytes, s0.bytes);
  EXPECT_TRUE(Near(CellPixel(1, 1), kBlack));
  EXPECT_TRUE(Near(CellPixel(2, 2), kBlue));
}

// Every texel holds what a fill or a construction laid, for texels of equal bytes and of four
// different ones, for both sizes of texel; and a texture made on the buffers of textures gone
// (they are kept for the next of a size) holds nothing of theirs.
TEST_F(CellGridTest, FillsAndNewTexturesLayEveryTexel) {
  struct Case {
    int channels;
    std::uint8_t texel[4];
  };
  const Case cases[] = {{4, {255, 255, 255, 255}}, {4, {1, 2, 3, 4}}, {4, {0, 0, 0, 0}}, {4, {9, 9, 9, 8}},
                        {1, {7, 0, 0, 0}},         {1, {0, 0, 0, 0}}};
  const auto all = [](const CellDataTexture& t, const std::uint8_t* texel) {
    int wrong = 0;
    for (int y = 0; y < t.Height(); ++y)
      for (int x = 0; x < t.Width(); ++x)
        for (int c = 0; c < t.Channels(); ++c) wrong += t.Read(x, y)[c] != texel[c] ? 1 : 0;
    return wrong;
  };
  const std::uint8_t zero[4] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.channels << " channel(s), texel " << int(c.texel[0]) << "," << int(c.texel[1])
                                    << "," << int(c.texel[2]) << "," << int(c.texel[3]));
    for (int round = 0; round < 2; ++round) {
      // 96 x 80: buffers large enough to be kept; the second round is made on the first's.
      auto filled = std::make_shared<CellDataTexture>(96, 80, c.channels);
      EXPECT_EQ(all(*filled, zero), 0);
      EXPECT_EQ(filled->PendingTexels(), 96 * 80);
      filled->Fill(c.texel);
      EXPECT_EQ(all(*filled, c.texel), 0);
      EXPECT_EQ(filled->PendingTexels(), 96 * 80);
      auto made = std::make_shared<CellDataTexture>(96, 80, c.channels, c.texel);
      EXPECT_EQ(all(*made, c.texel), 0);
      EXPECT_EQ(made->PendingTexels(), 96 * 80);
      // Writes over the laid texels still count as changes only where they change one.
      const std::uint8_t other[4] = {static_cast<std::uint8_t>(c.texel[0] ^ 0x55), c.texel[1], c.texel[2], c.texel[3]};
      EXPECT_FALSE(made->Write(3, 4, c.texel));
      EXPECT_TRUE(made->Write(3, 4, other));
      EXPECT_EQ(made->Read(3, 4)[0], other[0]);
    }
  }
}

TEST_F(CellGridTest, ScatteredAndNeighbouringChangesUploadByRuns) {
  CellGridRenderer* g = Layer(0);
  g->Fill(1, kBlue);
  Renderer::RenderFrame();
  CellDataTexture::UploadStats s0 = g->Uploads();
  // A row of five neighbours is one run; three scattered cells are three.
  for (int x = 3; x < 8; ++x) g->SetColor(x, 4, kRed);
  g->SetColor(0, 10, kGreen);
  g->SetColor(9, 10, kGreen);
  g->SetColor(15, 0, kGreen);
  g->Upload();
  CellDataTexture::UploadStats s1 = g->Uploads();
  EXPECT_EQ(s1.bytes - s0.bytes, 8u * 4u);
  EXPECT_EQ(s1.calls - s0.calls, 4u);
  // A run does not wrap from the end of one row to the start of the next.
  g->SetColor(15, 5, kRed);
  g->SetColor(0, 6, kRed);
  g->Upload();
  EXPECT_EQ(g->Uploads().calls - s1.calls, 2u);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(CellPixel(15, 5), kRed));
  EXPECT_TRUE(Near(CellPixel(0, 6), kRed));
  EXPECT_TRUE(Near(CellPixel(9, 10), kGreen));
}

TEST_F(CellGridTest, LayersSortAndSpriteTilesUseTheirAtlasRects) {
  // A 4 x 2 atlas: left half red, right half green; each tile is one half at 1 px per unit, so a
  // tile is a 2 x 2 quad on the centre of its 4 x 4 cell.
  auto atlas = Texture2D::Create(4, 2);
  atlas->SetFilterMode(FilterMode::Point);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) atlas->SetPixel32(x, y, x < 2 ? kRed : kGreen);
  atlas->Apply();
  auto left = Sprite::Create(atlas, Rect{0, 0, 2, 2}, {0.5f, 0.5f}, 1.0f);
  auto right = Sprite::Create(atlas, Rect{2, 0, 2, 2}, {0.5f, 0.5f}, 1.0f);
  CellGridRenderer* fill = Layer(0);
  CellGridRenderer* stroke = Layer(1);
  ASSERT_TRUE(stroke->DefineTile(2, left));
  ASSERT_TRUE(stroke->DefineTile(3, right));
  EXPECT_FALSE(stroke->DefineTile(4, Sprite::Create(Texture2D::Create(2, 2), 1.0f)));  // another texture
  EXPECT_FALSE(stroke->DefineTile(CellGridRenderer::kMaxTiles, nullptr));
  fill->SetCell(2, 2, 1, kBlue);
  fill->SetCell(3, 2, 1, kBlue);
  stroke->SetCell(2, 2, 2, kWhite);
  stroke->SetCell(3, 2, 3, kWhite);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(CellPixel(2, 2, 0, 3), kBlue));   // fill outside the smaller tile
  EXPECT_TRUE(Near(CellPixel(2, 2, 2, 2), kRed));    // stroke layer over the fill
  EXPECT_TRUE(Near(CellPixel(3, 2, 2, 2), kGreen));
  EXPECT_TRUE(Near(CellPixel(3, 2, 0, 0), kBlue));
  // The fill layer above the stroke hides it.
  fill->SetSortingOrder(2);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(CellPixel(2, 2, 2, 2), kBlue));
}

TEST_F(CellGridTest, AWindowOfFortyThousandCellsReachesItsFarCells) {
  // 200 x 200 cells of a quarter pixel: the far corner is the last row's last quads.
  grid_go_->GetComponent<Grid>()->cellSize = {0.25f, 0.25f, 0};
  CellGridRenderer* g = Layer(0, 200);
  for (int y = 184; y < 200; ++y)
    for (int x = 184; x < 200; ++x) g->SetCell(x, y, 1, kGreen);
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(48, 48), kGreen));  // cells 192..195 cover pixel 48
  EXPECT_TRUE(Near(Pixel(45, 45), kBlack));
}

TEST_F(CellGridTest, AWindowOfAnySizeDrawsExactlyItsCellsFromOneRowMesh) {
  // 100 x 100 cells of a half pixel; the window widens a row a frame, as under a zooming camera,
  // and narrows and moves at the end.
  grid_go_->GetComponent<Grid>()->cellSize = {0.5f, 0.5f, 0};
  CellGridRenderer* g = Layer(0, 100);
  g->Fill(1, kGreen);
  Camera* cam = Camera::AllCameras().front();
  DrawRecorder rec;
  const Mesh* first = nullptr;
  struct Window {
    int x, y, w, h;
  };
  std::vector<Window> windows;
  for (int rows = 20; rows <= 100; ++rows) windows.push_back({0, 0, 100, rows});
  windows.push_back({10, 30, 37, 1});
  windows.push_back({99, 99, 1, 1});
  for (const Window& w : windows) {
    g->SetWindow({{w.x, w.y, 0}, {w.w, w.h, 1}});
    rec.RecordCamera(*cam);
    ASSERT_EQ(rec.Commands().size(), 1u);
    const DrawRecorder::Command& cmd = rec.Commands()[0];
    ASSERT_NE(cmd.mesh, nullptr);
    if (!first) first = cmd.mesh;
    EXPECT_EQ(cmd.mesh, first) << w.w << " x " << w.h;  // nothing is built as the window changes
    EXPECT_EQ(cmd.mesh_part.index_count, 6u * w.w);
    EXPECT_EQ(cmd.mesh_part.instances, static_cast<std::uint32_t>(w.h));
    EXPECT_EQ(rec.VertexCount(), 4 * w.w * w.h);  // the vertex shader runs on no cell outside
  }

  // Rows 0..20 (pixels 0..10) only.
  g->SetWindow({{0, 0, 0}, {100, 21, 1}});
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(5, 9), kGreen));
  EXPECT_TRUE(Near(Pixel(5, 12), kBlack));
  EXPECT_TRUE(Near(Pixel(5, 40), kBlack));
  // Columns 20..59 of rows 40..43 (pixels 10..29 by 20..21).
  g->SetWindow({{20, 40, 0}, {40, 4, 1}});
  Renderer::RenderFrame();
  EXPECT_TRUE(Near(Pixel(11, 21), kGreen));
  EXPECT_TRUE(Near(Pixel(28, 20), kGreen));
  EXPECT_TRUE(Near(Pixel(8, 21), kBlack));
  EXPECT_TRUE(Near(Pixel(31, 21), kBlack));
  EXPECT_TRUE(Near(Pixel(15, 18), kBlack));
  EXPECT_TRUE(Near(Pixel(15, 23), kBlack));
}

TEST_F(CellGridTest, DrawsTheSamePixelsAsATilemapOfTheSameCells) {
  auto tile = std::make_shared<Tile>();
  tile->flags = TileFlags::None;
  auto* map = GameObject::Create("Map", grid_go_->transform())->AddComponent<Tilemap>();
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if ((x * 7 + y * 3) % 5 != 0) {
        map->SetTile({x, y}, tile);
        map->SetColor({x, y}, Color32{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 128, 255}.ToColor());
      }
  map->color = {1, 1, 1, 0.75f};
  Renderer::RenderFrame();
  const std::vector<Color32> want = Screen();
  map->gameObject()->SetActive(false);

  CellGridRenderer* g = Layer(0);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      if (map->HasTile({x, y})) g->SetCell(x, y, 1, Color32::FromColor(map->GetColor({x, y})));
  g->color = map->color;
  Renderer::RenderFrame();
  EXPECT_TRUE(Diff(want, Screen()).empty());
}

}  // namespace
}  // namespace orv::test
