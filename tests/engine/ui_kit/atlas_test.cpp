// The sprite atlas (packing, padding, groups, copies of factory sprites) and the icon sheet.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/render/icon_sheet.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_factory.h"
#include "engine/ui/kit/theme.h"
#include "tests/support/image_compare.h"

namespace orv {
namespace {

// Packs small images into atlases and compares the page pixels, rectangles and sprite identity
// with what went in, then renders icon glyphs and measures their alpha and contrast. Solid makes
// single-coloured inputs, so one expected colour describes a whole sprite and its padding, and
// Overlap compares the padded rectangles. Each atlas test builds its own SpriteAtlas, so page
// counts and known keys start from nothing. The icon tests use RenderIconGlyph and the theme's
// IconImage, and one of them also writes the packed page as a PNG into the build directory.
PixelImage Solid(int w, int h, Color32 c) {
  return PixelImage{w, h, std::vector<Color32>(static_cast<std::size_t>(w) * h, c)};
}

// The comparisons are strict, so rectangles that share only an edge do not overlap: spans 0 to 10
// and 10 to 20 fail on 10 < 10. Padded neighbours may therefore touch.
bool Overlap(const Rect& a, const Rect& b) {
  return a.xMin() < b.xMax() && b.xMin() < a.xMax() && a.yMin() < b.yMax() && b.yMin() < a.yMax();
}

TEST(SpriteAtlasTest, PacksManyImagesWithoutOverlapKeepingTheirPixelsAndPadding) {
  SpriteAtlas atlas(256, 2);
  std::vector<SpritePtr> sprites;
  std::vector<Color32> colors;
  // Mixed sizes, more than one page's worth.
  for (int i = 0; i < 60; ++i) {
    // Widths run from 8 to 47 and heights from 6 to 41. For i = 3 this gives 8 + 21 = 29 by 6 + 39
    // % 36 = 9.
    const int w = 8 + (i * 7) % 40, h = 6 + (i * 13) % 36;
    // At i = 59 the channels are 236 and 78, so neither wraps and each image has a colour of its
    // own. Bleeding from a neighbour would show as a wrong pixel.
    const Color32 c(static_cast<std::uint8_t>(i * 4), static_cast<std::uint8_t>(255 - i * 3), 100, 255);
    sprites.push_back(atlas.Add("img" + std::to_string(i), Solid(w, h, c), {0.5f, 0.5f}, 100));
    colors.push_back(c);
    ASSERT_TRUE(sprites.back());
    EXPECT_EQ(sprites.back()->GetRect().width, w);
    EXPECT_EQ(sprites.back()->GetRect().height, h);
  }
  EXPECT_GE(atlas.PageCount(), 2);
  for (std::size_t i = 0; i < sprites.size(); ++i) {
    const Rect r = sprites[i]->GetRect();
    auto* page = static_cast<Texture2D*>(sprites[i]->GetTexture().get());
    // Inside and in the padding ring, the image's own colour (edge pixels repeated).
    for (int y = static_cast<int>(r.yMin()) - 2; y < static_cast<int>(r.yMax()) + 2; ++y)
      for (int x = static_cast<int>(r.xMin()) - 2; x < static_cast<int>(r.xMax()) + 2; ++x)
        ASSERT_EQ(page->GetPixel32(x, y), colors[i]) << "sprite " << i << " at " << x << "," << y;
    for (std::size_t j = i + 1; j < sprites.size(); ++j) {
      // Each page has its own coordinates, so sprites on different pages may have equal rectangles
      // without a clash.
      if (sprites[j]->GetTexture() != sprites[i]->GetTexture()) continue;
      // Grown by the padding of 2 on each side, hence 4 on each dimension. Both rectangles are
      // grown, so two sprites on a page must lie at least 4 pixels apart along one axis.
      const Rect a{r.x - 2, r.y - 2, r.width + 4, r.height + 4};
      const Rect o = sprites[j]->GetRect();
      EXPECT_FALSE(Overlap(a, Rect{o.x - 2, o.y - 2, o.width + 4, o.height + 4})) << i << " and " << j;
    }
  }
  // A key packed before comes back as it was.
  EXPECT_EQ(atlas.Add("img3", Solid(4, 4, Color32(1, 2, 3, 255))), sprites[3]);
  EXPECT_EQ(atlas.Find("img3"), sprites[3]);
}

TEST(SpriteAtlasTest, KeepsPivotBorderAndScaleAndGivesLargeImagesAPageOfTheirOwn) {
  SpriteAtlas atlas(128, 2);
  SpritePtr s = atlas.Add("sliced", Solid(20, 10, Color32(9, 9, 9, 255)), {0, 1}, 50, Vec4(3, 4, 5, 6));
  EXPECT_EQ(s->NormalizedPivot(), Vec2(0, 1));
  EXPECT_EQ(s->PixelsPerUnit(), 50);
  EXPECT_EQ(s->Border(), Vec4(3, 4, 5, 6));
  // The page width also divides the y coordinate below, so these checks rely on pages being
  // square.
  const float page = static_cast<float>(s->GetTexture()->Width());
  EXPECT_FLOAT_EQ(s->UvMin().x, s->GetRect().x / page);
  EXPECT_FLOAT_EQ(s->UvMax().y, s->GetRect().yMax() / page);

  // At 300 pixels the image is wider than a 128 page, and it must keep its full width rather than
  // be scaled down.
  SpritePtr big = atlas.Add("big", Solid(300, 40, Color32(1, 1, 1, 255)));
  ASSERT_TRUE(big);
  EXPECT_NE(big->GetTexture(), s->GetTexture());
  EXPECT_EQ(big->GetRect().width, 300);
  // Small images keep going onto the shared page, not the large one's.
  EXPECT_EQ(atlas.Add("small", Solid(8, 8, Color32(2, 2, 2, 255)))->GetTexture(), s->GetTexture());
  EXPECT_FALSE(atlas.Add("empty", PixelImage{}));
}

TEST(SpriteAtlasTest, GroupLandsOnOnePageEvenWhenTheCurrentPageIsNearlyFull) {
  SpriteAtlas atlas(128, 1);
  // Leaves room on the first page for a few small images only.
  atlas.Add("filler", Solid(126, 100, Color32(5, 5, 5, 255)));
  std::vector<SpriteAtlas::Item> group;
  for (int i = 0; i < 8; ++i) group.push_back({"g" + std::to_string(i), Solid(20, 20, Color32(7, 7, 7, 255))});
  const auto sprites = atlas.AddGroup(group);
  ASSERT_EQ(sprites.size(), 8u);
  for (const SpritePtr& sp : sprites) {
    ASSERT_TRUE(sp);
    EXPECT_EQ(sp->GetTexture(), sprites[0]->GetTexture());
  }
  // The filler's page and one new page: eight padded images need two rows, 44 pixels high, which
  // fit together on a fresh page.
  EXPECT_EQ(atlas.PageCount(), 2);
}

TEST(SpriteAtlasTest, PackCopiesAFactorySpriteOnce) {
  SpriteAtlas atlas(512, 2);
  SpritePtr source = SpriteFactory::Panel(12, Color(0.2f, 0.3f, 0.4f), 2, Color::white());
  SpritePtr packed = atlas.Pack(source);
  ASSERT_TRUE(packed);
  EXPECT_NE(packed->GetTexture(), source->GetTexture());
  EXPECT_EQ(packed->Border(), source->Border());
  EXPECT_EQ(packed->GetRect().size(), source->GetRect().size());
  auto* from = static_cast<Texture2D*>(source->GetTexture().get());
  auto* to = static_cast<Texture2D*>(packed->GetTexture().get());
  const Rect r = packed->GetRect();
  // The source is read from (0, 0) without an offset, so the factory sprite has to start at the
  // origin of its texture. A step of 3 samples the area instead of reading every pixel.
  for (int y = 0; y < static_cast<int>(r.height); y += 3)
    for (int x = 0; x < static_cast<int>(r.width); x += 3)
      ASSERT_EQ(to->GetPixel32(static_cast<int>(r.x) + x, static_cast<int>(r.y) + y), from->GetPixel32(x, y));
  EXPECT_EQ(atlas.Pack(source), packed);
  EXPECT_EQ(atlas.Pack(packed), packed);  // already on a page
  EXPECT_EQ(atlas.SpriteCount(), 1);
}

TEST(IconSheetTest, EveryIconHasANameAndInkAndOutOfRangeIsBlank) {
  SpriteAtlas atlas(512, 2);
  std::vector<SpriteAtlas::Item> items;
  for (int i = 0; i < kIconCount; ++i) {
    EXPECT_STRNE(IconGlyphName(i), "") << i;
    const PixelImage img = RenderIconGlyph(i, 64, Color(0.3f, 0.85f, 1.0f));
    int ink = 0, glow = 0;
    // Alpha above 200 counts as stroke and 11 to 149 as glow; the values between belong to
    // neither, so a stroke's blurred edge cannot satisfy both counts.
    for (const Color32& c : img.pixels) {
      if (c.a > 200) ++ink;
      if (c.a > 10 && c.a < 150) ++glow;
    }
    EXPECT_GT(ink, 60) << IconGlyphName(i);
    EXPECT_GT(glow, 60) << IconGlyphName(i);  // the soft glow around the stroke
    // Nothing reaches the border: the glow fades out inside the cell.
    for (int k = 0; k < 64; ++k) {
      EXPECT_EQ(img.At(k, 0).a, 0) << IconGlyphName(i);
      EXPECT_EQ(img.At(0, k).a, 0) << IconGlyphName(i);
    }
    items.push_back({IconGlyphName(i), img});
  }
  for (const Color32& c : RenderIconGlyph(kIconCount, 16, Color::white()).pixels) EXPECT_EQ(c.a, 0);
  EXPECT_STREQ(IconGlyphName(-1), "");
  // The sheet as it is packed, for looking at.
  const auto sprites = atlas.AddGroup(items);
  auto* page = static_cast<Texture2D*>(sprites[0]->GetTexture().get());
  test_support::Image img = test_support::Image::FromPixels(
      page->Width(), page->Height(), std::vector<Color32>(page->Pixels32().begin(), page->Pixels32().end()));
  for (Color32& c : img.pixels) {  // over the backdrop, as the game shows them
    const float a = c.a / 255.0f;
    // Ordinary alpha blending, truncated to bytes: red 200 at alpha 128 becomes 100.39 + 2.49,
    // stored as 102. A fully transparent pixel becomes (5, 5, 15).
    c = Color32(static_cast<std::uint8_t>(c.r * a + 5 * (1 - a)), static_cast<std::uint8_t>(c.g * a + 5 * (1 - a)),
                static_cast<std::uint8_t>(c.b * a + 15 * (1 - a)), 255);
  }
  EXPECT_TRUE(test_support::SavePng(std::string(ORV_BINARY_DIR) + "/kit_icon_page.png", img));
}


// The relative luminance of an sRGB colour, for contrast ratios.
float Luminance(Color c) {
  // Undoes the sRGB curve before weighting: 0.5 becomes about 0.214. The weights below add up to
  // 1, so white gives 1 and black 0.
  auto lin = [](float v) { return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f); };
  return 0.2126f * lin(c.r) + 0.7152f * lin(c.g) + 0.0722f * lin(c.b);
}

TEST(IconSheetTest, VioletIconsReadOnAVioletButtonAndOnAPanel) {
  const ui::kit::Theme& theme = ui::kit::Theme::Current();
  const ui::kit::Palette& pal = theme.palette;
  for (int glyph : {kIconGem, kIconCrystal, kIconPrestige}) {
    const PixelImage img = ui::kit::IconImage(theme, glyph, 64);
    // Over each fill the icon keeps a ring of its own at least 4.5:1 away from it, and its
    // stroke stays violet.
    for (Color fill : {pal.gems, pal.panel, pal.raised}) {
      float best = 1;
      for (const Color32& p : img.pixels) {
        const Color c = p.ToColor();
        const Color over{c.r * c.a + fill.r * (1 - c.a), c.g * c.a + fill.g * (1 - c.a), c.b * c.a + fill.b * (1 - c.a), 1};
        // The 0.05 on both sides is part of the WCAG contrast formula and keeps black from
        // dividing by zero: white on black gives 1.05 / 0.05 = 21.
        const float a = Luminance(over) + 0.05f, b = Luminance(fill) + 0.05f;
        // Larger over smaller, so a ring may be lighter or darker than the fill. Only the best
        // pixel counts.
        best = std::max(best, std::max(a, b) / std::min(a, b));
      }
      EXPECT_GE(best, 4.5f) << IconGlyphName(glyph) << " over " << ToHtmlRGBA(fill);
    }
    int violet = 0;
    const Color32 g = Color32::FromColor(pal.gems);
    for (const Color32& p : img.pixels)
      violet += p.a > 200 && std::abs(p.r - g.r) < 8 && std::abs(p.g - g.g) < 8 && std::abs(p.b - g.b) < 8;
    EXPECT_GT(violet, 0) << IconGlyphName(glyph);
  }
  // Icons of other hues are the plain glyph.
  EXPECT_TRUE(ui::kit::IconImage(theme, kIconEnergy, 64).pixels == RenderIconGlyph(kIconEnergy, 64, pal.action).pixels);
}

}  // namespace
}  // namespace orv
