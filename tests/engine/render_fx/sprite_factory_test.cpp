#include <gtest/gtest.h>

#include <memory>

#include "engine/render/mesh.h"
#include "engine/render/sprite_factory.h"

namespace orv {
namespace {

std::shared_ptr<Texture2D> Tex(const SpritePtr& s) {
  return std::dynamic_pointer_cast<Texture2D>(s->GetTexture());
}

std::uint8_t Alpha(const SpritePtr& s, int x, int y) { return Tex(s)->GetPixel32(x, y).a; }

// Held until the process ends, so released during static destruction after everything the
// renderer set up lazily: how a game's cached effect art ends. The sanitizer run catches a
// registry used after its own end.
SpritePtr g_sprite_kept_until_exit;
MeshPtr g_mesh_kept_until_exit;

class SpriteFactoryTest : public testing::Test {
 protected:
  void SetUp() override { SpriteFactory::ClearCache(); }
  void TearDown() override { SpriteFactory::ClearCache(); }
};

TEST_F(SpriteFactoryTest, ShapesAreSolidInsideClearOutsideAndSoftOnTheEdge) {
  struct Case {
    const char* what;
    SpritePtr sprite;
    int in_x, in_y, out_x, out_y;
  };
  const Case cases[] = {
      {"circle", SpriteFactory::Circle(64), 32, 32, 2, 2},
      {"ring: the hole is clear", SpriteFactory::Ring(64, 8.f), 32, 3, 32, 32},
      {"triangle", SpriteFactory::Triangle(64), 32, 20, 3, 60},
      {"diamond", SpriteFactory::Diamond(64), 32, 4, 4, 4},
      {"hexagon", SpriteFactory::Hexagon(64), 32, 60, 2, 62},
      {"star: between two arms", SpriteFactory::Star(64), 32, 32, 47, 52},
      {"rounded rect corner", SpriteFactory::RoundedRect(64, 32, 12.f), 32, 16, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_NE(c.sprite, nullptr);
    auto tex = Tex(c.sprite);
    ASSERT_NE(tex, nullptr);
    EXPECT_EQ(Alpha(c.sprite, c.in_x, c.in_y), 255);
    EXPECT_EQ(Alpha(c.sprite, c.out_x, c.out_y), 0);
    // Antialiasing: some pixels are neither clear nor solid.
    int partial = 0;
    for (Color32 p : tex->Pixels32()) partial += p.a > 0 && p.a < 255;
    EXPECT_GT(partial, 8);
    EXPECT_EQ(tex->WrapModeU(), WrapMode::Clamp);
  }
  // Coverage follows the distance of the pixel centre from the edge, over one pixel: the top
  // pixel of a 101 px circle has its centre half a pixel inside, the diagonal corner pixel of a
  // 64 px circle lies well outside.
  auto circle = SpriteFactory::Circle(101);
  EXPECT_EQ(Alpha(circle, 50, 100), 255);
  EXPECT_EQ(Alpha(circle, 100, 100), 0);
  auto small = SpriteFactory::Circle(8);
  // Pixel (7, 4): centre 3.5 px right and 0.5 px up of the middle: 3.54 px from it, 0.46 inside.
  EXPECT_NEAR(Alpha(small, 7, 4), 0.96 * 255, 3);
  auto ring = SpriteFactory::Ring(100, 10.f, Color(1, 0, 0, 1));
  EXPECT_EQ(Tex(ring)->GetPixel32(50, 95), Color32(255, 0, 0, 255));
}

TEST_F(SpriteFactoryTest, PanelsAndRoundedRectsAreNineSliced) {
  auto rr = SpriteFactory::RoundedRect(80, 40, 10.f);
  EXPECT_TRUE(rr->HasBorder());
  EXPECT_EQ(rr->Border(), Vec4(10, 10, 10, 10));
  auto panel = SpriteFactory::Panel(12, Color(0, 0, 1, 1), 3.f, Color(1, 1, 1, 1));
  auto tex = Tex(panel);
  EXPECT_EQ(tex->Width(), 28);
  EXPECT_EQ(panel->Border(), Vec4(13, 13, 13, 13));
  EXPECT_EQ(tex->GetPixel32(14, 14), Color32(0, 0, 255, 255));  // fill in the middle
  EXPECT_EQ(tex->GetPixel32(14, 0), Color32(255, 255, 255, 255));  // outline on the edge
  EXPECT_EQ(tex->GetPixel32(0, 0).a, 0);                          // rounded corner
}

TEST_F(SpriteFactoryTest, GradientsAndGlows) {
  auto lin = SpriteFactory::LinearGradient(4, 16, Color(0, 0, 0, 1), Color(1, 1, 1, 1));
  EXPECT_EQ(Tex(lin)->GetPixel32(1, 0), Color32(0, 0, 0, 255));
  EXPECT_EQ(Tex(lin)->GetPixel32(1, 15), Color32(255, 255, 255, 255));
  auto hor = SpriteFactory::LinearGradient(11, 2, Color(1, 0, 0, 1), Color(0, 0, 1, 0), true);
  EXPECT_EQ(Tex(hor)->GetPixel32(5, 1), Color32(128, 0, 128, 128));

  auto radial = SpriteFactory::RadialGradient(64, Color(1, 1, 0, 1), Color(1, 0, 0, 1));
  EXPECT_GT(Tex(radial)->GetPixel32(32, 32).g, 240);
  EXPECT_EQ(Tex(radial)->GetPixel32(0, 0).g, 0);

  auto glow = SpriteFactory::Glow(64, Color::white(), 2.f);
  std::uint8_t prev = 255;
  for (int x = 32; x < 64; x += 4) {  // falls off from the centre outwards
    const std::uint8_t a = Alpha(glow, x, 32);
    EXPECT_LE(a, prev);
    prev = a;
  }
  EXPECT_GT(Alpha(glow, 32, 32), 240);
  EXPECT_EQ(Alpha(glow, 63, 32), 0);
  EXPECT_EQ(Alpha(glow, 0, 0), 0);

  auto halo = SpriteFactory::GlowRing(64, 0.6f, 0.15f);
  EXPECT_GT(Alpha(halo, 32 + 19, 32), Alpha(halo, 32, 32));  // brightest near 0.6 of the radius
  EXPECT_GT(Alpha(halo, 32 + 19, 32), Alpha(halo, 63, 32));
}

TEST_F(SpriteFactoryTest, IconsAreDrawnInsideTheirBoxAndTinted) {
  const IconKind kinds[] = {IconKind::Coin,  IconKind::Gem,   IconKind::EnergyBolt, IconKind::Lock,
                            IconKind::Star,  IconKind::Arrow, IconKind::Check,      IconKind::Cross,
                            IconKind::Plus,  IconKind::Gear};
  std::vector<PixelImage> images;
  for (IconKind k : kinds) {
    SCOPED_TRACE(static_cast<int>(k));
    PixelImage img = SpriteFactory::RenderIcon(k, 48);
    ASSERT_EQ(img.pixels.size(), 48u * 48u);
    int solid = 0;
    for (Color32 p : img.pixels) solid += p.a == 255;
    EXPECT_GT(solid, 48 * 48 / 12);  // a real shape, not a speck
    EXPECT_LT(solid, 48 * 48);
    for (int corner : {0, 47}) EXPECT_EQ(img.At(corner, corner).a, 0);
    images.push_back(std::move(img));
  }
  for (std::size_t i = 0; i < images.size(); ++i)
    for (std::size_t j = i + 1; j < images.size(); ++j) EXPECT_NE(images[i].pixels, images[j].pixels) << i << " " << j;

  const PixelImage red = SpriteFactory::RenderIcon(IconKind::Coin, 32, Color(1, 0, 0, 1));
  for (Color32 p : red.pixels) {
    EXPECT_EQ(p.g, 0);
    EXPECT_EQ(p.b, 0);
  }
  auto sprite = SpriteFactory::Icon(IconKind::Gear, 40);
  EXPECT_EQ(Tex(sprite)->Width(), 40);
  EXPECT_EQ(Alpha(sprite, 20, 20), 0);  // the axle hole
}

TEST_F(SpriteFactoryTest, LooksAreCachedByWhatTheyLookLike) {
  auto a = SpriteFactory::Circle(32, Color(1, 0, 0, 1));
  EXPECT_EQ(SpriteFactory::Circle(32, Color(1, 0, 0, 1)), a);
  EXPECT_NE(SpriteFactory::Circle(32, Color(0, 1, 0, 1)), a);
  EXPECT_NE(SpriteFactory::Circle(33, Color(1, 0, 0, 1)), a);
  EXPECT_NE(SpriteFactory::Ring(32, 4.f), SpriteFactory::Ring(32, 5.f));
  EXPECT_EQ(SpriteFactory::CacheSize(), 5u);
  SpriteFactory::SetPixelsPerUnit(50.f);
  auto b = SpriteFactory::Circle(32, Color(1, 0, 0, 1));
  EXPECT_NE(b, a);
  EXPECT_EQ(b->PixelsPerUnit(), 50.f);
  EXPECT_NEAR(b->WorldSize().x, 0.64f, 1e-5);
  SpriteFactory::SetPixelsPerUnit(100.f);
  SpriteFactory::ClearCache();
  EXPECT_EQ(SpriteFactory::CacheSize(), 0u);
  EXPECT_NE(SpriteFactory::Circle(32, Color(1, 0, 0, 1)), a);
  // Sizes are kept sane.
  EXPECT_EQ(Tex(SpriteFactory::Circle(0))->Width(), 1);
}

TEST_F(SpriteFactoryTest, CachedArtMayOutliveTheRenderersRegistries) {
  g_sprite_kept_until_exit = SpriteFactory::Circle(16);
  g_mesh_kept_until_exit = Mesh::Create();
  ASSERT_NE(g_sprite_kept_until_exit->GetTexture(), nullptr);
}

}  // namespace
}  // namespace orv
