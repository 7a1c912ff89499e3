// Popups whose rows scroll on a short screen: on every phone shape, landscape included, the panel
// stays on screen and no text is drawn below the readable size.
#include <gtest/gtest.h>

#include "game/localization/localization.h"
#include "game/online/views/cloud_save_conflict_popup.h"
#include "game/progression/views/prestige_info_popup.h"
#include "engine/input/input.h"
#include "engine/ui/scroll_view.h"
#include "game/shell/cr_multiplier_info_popup.h"
#include "game/ui/popup_panel_fit.h"
#include "tests/game/shell/shell_fixture.h"
#include "tests/support/popup_shapes.h"

namespace orv::testing {
namespace {

template <class P>
P* Place(ui::Canvas* canvas) {
  GameObject* go = P::MakeTemplate()();
  go->transform()->SetParent(canvas->transform(), false);
  return go->GetComponent<P>();
}

class PopupShapesTest : public ShellTest {
 protected:
  void SetUp() override {
    ShellTest::SetUp();
    prefs->SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
  }
};

TEST_F(PopupShapesTest, CreditMultiplierBreakdown) {
  test_support::ExpectReadableOnEveryShape([](ui::Canvas* c) { return Place<CrMultiplierInfoPopup>(c)->gameObject(); });
}

// Landscape: the rows stand in two columns that show every row, the total included, without a
// scroll; portrait keeps the one column.
TEST_F(PopupShapesTest, CreditMultiplierTakesTwoColumnsWhenLandscape) {
  for (const test_support::ScreenShape shape : {test_support::ScreenShape{1280, 720}, test_support::ScreenShape{720, 1280}}) {
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    ui::fonts::EnsureSystemFonts();
    auto* p = Place<CrMultiplierInfoPopup>(ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup));
    FixedStepDriver{1.0 / 30.0}.RunFrames(3);
    auto* columns = p->GetComponent<gameui::TwoColumnRows>();
    ASSERT_NE(columns, nullptr);
    const bool landscape = shape.width > shape.height;
    EXPECT_EQ(columns->Wide(), landscape);
    for (ui::RectTransform* list : {columns->Left.get(), columns->Right.get()}) {
      if (!list->gameObject()->activeInHierarchy()) continue;
      const ui::RectTransform* content = list->GetComponent<ui::ScrollView>()->content();
      EXPECT_LE(content->rect().height, list->rect().height + 0.5f) << "every row shows at " << shape.width;
    }
    EXPECT_EQ(columns->Right->gameObject()->activeSelf(), landscape);
  }
}

TEST_F(PopupShapesTest, PrestigeConfirmationAtItsTallest) {
  test_support::ExpectReadableOnEveryShape([](ui::Canvas* c) {
    auto* p = Place<progression::PrestigeInfoPopup>(c);
    p->ApplyOffersLayout(true);
    p->SetSupernovaRow(true);
    return p->gameObject();
  });
}

// Landscape: the breakdown stands beside the offers and buttons and shows every row, the total
// reward included; portrait keeps them under the breakdown.
TEST_F(PopupShapesTest, PrestigeConfirmationStandsInTwoColumnsWhenLandscape) {
  for (const test_support::ScreenShape shape : {test_support::ScreenShape{1280, 720}, test_support::ScreenShape{720, 1280}}) {
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    ui::fonts::EnsureSystemFonts();
    auto* p = Place<progression::PrestigeInfoPopup>(ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup));
    p->ApplyOffersLayout(true);
    p->SetSupernovaRow(false);
    FixedStepDriver{1.0 / 30.0}.RunFrames(3);
    const bool landscape = shape.width > shape.height;
    EXPECT_EQ(p->wide(), landscape);
    const ui::RectTransform* list = p->BreakdownList.get();
    ASSERT_NE(list, nullptr);
    EXPECT_LE(list->GetComponent<ui::ScrollView>()->content()->rect().height, list->rect().height + 0.5f)
        << "every row shows at " << shape.width;
    // The offers sit beside the rows when wide, under them when tall.
    Vec3 rows[4], offers[4];
    list->GetWorldCorners(rows);
    ui::RectTransform::On(p->OffersRoot.get())->GetWorldCorners(offers);
    if (landscape) EXPECT_GE(offers[0].x, rows[2].x);
    else EXPECT_LE(offers[1].y, rows[0].y + 0.5f);
  }
}

TEST_F(PopupShapesTest, CloudSaveConflict) {
  test_support::ExpectReadableOnEveryShape([](ui::Canvas* c) {
    auto* p = Place<online::CloudSaveConflictPopup>(c);
    online::ConflictSides sides;
    sides.local.nickname = "Pilot";
    sides.cloud.nickname = "Pilot";
    p->SetData(sides, [](std::int64_t) { return std::string("1 h ago"); }, [](online::ConflictChoice) {}, [] {});
    p->Init({});
    return p->gameObject();
  });
}

// Landscape: the two saves stand side by side and level at the top of their columns, with the
// description under this device's; turned back to portrait the rows are in their first order.
TEST_F(PopupShapesTest, CloudSaveConflictStandsItsSavesLevelWhenLandscape) {
  test_support::ResetHeadlessUiScene(1280, 720);
  ui::fonts::EnsureSystemFonts();
  auto* p = Place<online::CloudSaveConflictPopup>(ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup));
  p->SetData({}, [](std::int64_t) { return std::string("1 h ago"); }, [](online::ConflictChoice) {}, [] {});
  p->Init({});
  auto box = [](ui::Label* l, int up) {
    Transform* t = l->transform();
    for (int i = 0; i < up; ++i) t = t->parent();
    Vec3 w[4];
    ui::RectTransform::On(t->gameObject())->GetWorldCorners(w);
    return Rect::MinMaxRect(w[0].x, w[0].y, w[2].x, w[2].y);
  };
  // A save's card holds its column, which holds its title.
  auto local = [&] { return box(p->localTitleText.get(), 2); };
  auto cloud = [&] { return box(p->cloudTitleText.get(), 2); };
  auto description = [&] { return box(p->descriptionText.get(), 0); };
  FixedStepDriver{1.0 / 30.0}.RunFrames(3);
  ASSERT_TRUE(p->GetComponent<gameui::TwoColumnRows>()->Wide());
  EXPECT_NEAR(local().yMax(), cloud().yMax(), 0.5f) << "the saves' cards are level";
  EXPECT_LE(local().xMax(), cloud().xMin()) << "this device's save on the left";
  EXPECT_LE(description().yMax(), local().yMin() + 0.5f) << "the description under this device's save";
  Input::SetScreenSize(720, 1280);
  FixedStepDriver{1.0 / 30.0}.RunFrames(3);
  ASSERT_FALSE(p->GetComponent<gameui::TwoColumnRows>()->Wide());
  EXPECT_LE(local().yMax(), description().yMin() + 0.5f) << "the description first again";
  EXPECT_LE(cloud().yMax(), local().yMin() + 0.5f) << "the cloud's save under this device's";
}

}  // namespace
}  // namespace orv::testing
