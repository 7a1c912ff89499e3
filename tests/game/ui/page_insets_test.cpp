// A tab page's room between the HUD's bars on each phone shape: the run strip stays over pages in
// portrait and steps aside in landscape, and a page follows the canvas when it changes shape.
#include <gtest/gtest.h>

#include "engine/core/core.h"
#include "engine/ui/kit/kit.h"
#include "game/ui/page_insets.h"
#include "tests/support/ui_scene.h"

namespace orv::gameui {
namespace {

namespace kit = ui::kit;

TEST(PageInsetsTest, TopInsetByCanvasShape) {
  struct Case {
    const char* what;
    Vec2 canvas;
    float top;
  } cases[] = {
      {"portrait 9:16", {720, 1280}, 228},
      {"portrait 9:19.5", {720, 1560}, 228},
      {"square", {900, 900}, 228},
      {"just under the landscape ratio", {1080, 900}, 228},
      {"landscape 16:9", {1280, 720}, 132},
      {"landscape 4:3", {1024, 768}, 132},
      {"landscape 19.5:9", {1560, 720}, 132},
  };
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(PageTopInset(c.canvas), c.top) << c.what;
    EXPECT_EQ(RunStripOverPages(c.canvas), c.top > 200) << c.what;
  }
}

class PageInsetFitTest : public ::testing::Test {
 protected:
  void TearDown() override { Engine::Reset(); }
  // A page filling its canvas inside the bars' portrait insets, as the pages are built.
  ui::RectTransform* Page(float width, float height) {
    test_support::ResetHeadlessUiScene(static_cast<int>(width), static_cast<int>(height));
    ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Hud);
    kit::Element page = kit::Rect(canvas, "Page").Fill(ui::Padding{0, 0, 228, 148});
    fit = page.object()->AddComponent<PageInsetFit>();
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    return page.rect();
  }
  PageInsetFit* fit = nullptr;
};

TEST_F(PageInsetFitTest, PageStartsUnderTheTopBarInLandscapeOnly) {
  struct Case {
    const char* what;
    float width, height, top;
  } cases[] = {{"portrait", 720, 1280, 228}, {"landscape", 1280, 720, 132}};
  for (const Case& c : cases) {
    ui::RectTransform* page = Page(c.width, c.height);
    ASSERT_NE(page, nullptr);
    const Rect canvas = ui::RectTransform::On(page->transform()->parent()->gameObject())->rect();
    EXPECT_FLOAT_EQ(page->rect().height, canvas.height - c.top - kPageBottomInset) << c.what;
    EXPECT_FLOAT_EQ(page->offsetMax().y, -c.top) << c.what;
    EXPECT_FLOAT_EQ(page->offsetMin().y, kPageBottomInset) << c.what;
    EXPECT_FLOAT_EQ(page->rect().width, canvas.width) << c.what << ": the sides stay as built";
    Engine::Reset();
  }
}

TEST_F(PageInsetFitTest, ExtraInsetsAddToTheBars) {
  ui::RectTransform* page = Page(1280, 720);
  ASSERT_NE(page, nullptr);
  fit->ExtraTop = 20;
  fit->ExtraBottom = 10;
  fit->Apply();
  EXPECT_FLOAT_EQ(page->offsetMax().y, -(132 + 20));
  EXPECT_FLOAT_EQ(page->offsetMin().y, kPageBottomInset + 10);
}

}  // namespace
}  // namespace orv::gameui
