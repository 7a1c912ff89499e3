// The cue at the foot of a scroll list: shown while rows lie below the view, thinning as the last
// row comes up, gone at the end and on a list that does not scroll.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/core.h"
#include "engine/ui/kit/kit.h"
#include "engine/ui/scroll_view.h"
#include "game/ui/popup_panel_fit.h"
#include "game/ui/scroll_cue.h"
#include "tests/support/ui_scene.h"

namespace orv::gameui {
namespace {

namespace kit = ui::kit;

TEST(ScrollCueTest, StrengthRampsWithWhatIsHidden) {
  struct Case {
    const char* what;
    float hidden, ramp, strength;
  } cases[] = {
      {"at the end", 0, 48, 0},
      {"within half a unit of the end", 0.4f, 48, 0},
      {"content shorter than the view", -200, 48, 0},
      {"half the ramp below", 24, 48, 0.5f},
      {"far below", 900, 48, 1},
      {"no ramp", 10, 0, 1},
      {"not a number", std::nanf(""), 48, 0},
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(ScrollCueStrength(c.hidden, c.ramp), c.strength) << c.what;
}

class ScrollCueListTest : public ::testing::Test {
 protected:
  void SetUp() override { test_support::ResetHeadlessUiScene(720, 1280); }
  void TearDown() override { Engine::Reset(); }
  // A popup panel 600 x 640 whose shared scrolling rows hold `rows` rows of 96.
  ScrollCue* List(int rows) {
    ui::Canvas* canvas = kit::MakeCanvas(kit::CanvasPreset::Popup);
    kit::ImageElement panel = kit::Panel(canvas, "Panel").Size(600, 640);
    kit::GroupElement content = ScrollingRows(panel, 100, 40, 24, 8);
    for (int i = 0; i < rows; ++i) kit::Box(content, Color::white(), "Row").Preferred(-1, 96);
    scroll = content.transform()->parent()->gameObject()->GetComponent<ui::ScrollView>();
    FixedStepDriver{1.0 / 30.0}.RunFrames(2);
    return scroll ? scroll->GetComponent<ScrollCue>() : nullptr;
  }
  ui::ScrollView* scroll = nullptr;
};

TEST_F(ScrollCueListTest, ShowsWhileRowsAreBelowAndGoesAtTheEnd) {
  ScrollCue* cue = List(12);
  ASSERT_NE(cue, nullptr) << "the shared rows carry the cue";
  ASSERT_NE(cue->Fade.get(), nullptr);
  EXPECT_FLOAT_EQ(cue->strength(), 1);
  EXPECT_TRUE(cue->Fade->gameObject()->activeInHierarchy());
  EXPECT_EQ(cue->Fade->transform()->GetSiblingIndex(), cue->transform()->childCount() - 1) << "drawn over the rows";
  // The view is 500 tall: the fade keeps its 56; on a view of 160 it takes a quarter.
  EXPECT_FLOAT_EQ(ui::RectTransform::On(cue->Fade->gameObject())->rect().height, 56);
  ui::RectTransform::On(scroll->gameObject())->setOffsetMin({24, 640 - 100 - 160});  // a view of 160
  FixedStepDriver{1.0 / 30.0}.RunFrames(2);
  EXPECT_FLOAT_EQ(ui::RectTransform::On(cue->Fade->gameObject())->rect().height, 40);
  scroll->setVerticalNormalizedPosition(0);  // the bottom
  FixedStepDriver{1.0 / 30.0}.RunFrames(2);
  EXPECT_FLOAT_EQ(cue->strength(), 0);
  EXPECT_FALSE(cue->Fade->gameObject()->activeInHierarchy());
  scroll->setVerticalNormalizedPosition(1);  // back to the top
  FixedStepDriver{1.0 / 30.0}.RunFrames(2);
  EXPECT_FLOAT_EQ(cue->strength(), 1);
}

TEST_F(ScrollCueListTest, AListThatFitsShowsNoCue) {
  ScrollCue* cue = List(3);
  ASSERT_NE(cue, nullptr);
  EXPECT_FLOAT_EQ(cue->strength(), 0);
  EXPECT_FALSE(cue->Fade->gameObject()->activeInHierarchy());
  EXPECT_EQ(AddScrollCue(cue->gameObject()), cue) << "a second add keeps the one cue";
}

}  // namespace
}  // namespace orv::gameui
