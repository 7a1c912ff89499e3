// The battle pass popup and HUD button on the engine's objects (no drawing): the row pool's size,
// the focus scroll, the progress bar, the cells' states, re-binding while scrolling, the price and
// the buy button, and the HUD badge.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/core/core.h"
#include "engine/input/input.h"
#include "engine/render/layers.h"
#include "engine/ui/canvas.h"
#include "engine/ui/kit/kit.h"
#include "game/localization/localization.h"
#include "game/progression/battle_pass/battle_pass_popup.h"
#include "game/seams/popup_hooks.h"
#include "game/seams/store_hooks.h"
#include "tests/game/run/run_fixture.h"
#include "tests/support/ui_scene.h"

namespace orv::test {
namespace {

using namespace progression;
namespace kit = ui::kit;

// Eighteen tiers on the first galaxy's planets 1 .. 18, gems on both sides.
std::shared_ptr<BattlePassConfig> Ladder(int n = 18) {
  // The free amount equals the planet number, so tier 0 shows 1 gem, which the slot test reads
  // back from the cell.
  auto c = std::make_shared<BattlePassConfig>();
  for (int p = 1; p <= n; ++p)
    c->Tiers.push_back(BattlePassTier::Make(1, p, {{BattlePassRewardType::Gems, p}}, {{BattlePassRewardType::SmallChest, 1}}));
  return c;
}

// Runs the popup and the HUD button on a scene without drawing, and reads the results from the
// objects' own state. Config, store hooks and tweens are shared beyond one test, so both ends of
// the fixture clear them.
class PassLadderViewTest : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    test_support::ResetHeadlessUiScene(720, 1280);
    Loc::SetAssetDir(ORV_SOURCE_DIR "/assets");
    Loc::SetLanguage("en");
    BattlePassSystem::DropCache();
    BattlePassSystem::SetConfig(Ladder());
    // An unset price hook stands for a store that is not up yet. The purchase hook of one test
    // captures its locals and must not survive it.
    StoreFront::PriceOf = nullptr;
    StoreFront::Purchase = nullptr;
    canvas = kit::MakeCanvas(kit::CanvasPreset::Popup);
  }
  void TearDown() override {
    StoreFront::PriceOf = nullptr;
    StoreFront::Purchase = nullptr;
    BattlePassSystem::Installed = {};
    anim::Tweens::Clear();
    Engine::Reset();
    Input::Reset();
    BattlePassSystem::DropCache();
    BattlePassSystem::SetConfig(nullptr);
    RunTest::TearDown();
  }

  // The popup with the default layout over a view of `view_h` units, initialised.
  BattlePassPopup* Open(float view_h = 1000) {
    // MakeTemplate returns a builder, and the second pair of brackets calls it to make the object.
    GameObject* go = BattlePassPopup::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    auto* p = go->GetComponent<BattlePassPopup>();
    // With these numbers a row starts every 150 + 80 = 230 units, and tier i has its top at 100 +
    // 230 x i. The expected values in the tests below rest on this.
    p->RowHeight = 150;
    p->Spacing = 80;
    p->TopPadding = 100;
    p->BottomPadding = 100;
    p->BufferRows = 1;
    // The row template and the view's size have to be in place before Init, which builds the pool
    // and scrolls to the focused tier from them.
    p->RowPrefab = BattlePassPopup::MakeRowTemplate(p->RowHeight);
    auto* view = p->ScrollRect->GetComponent<ui::RectTransform>();
    // With both anchors on the same point the size below is the view's actual size and does not
    // depend on the canvas.
    view->setAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    view->setSizeDelta({600, view_h});
    p->Init({});
    return p;
  }
  // Completes planets 1 to reached, then claims the first free sides in order. Claimed must not
  // exceed reached, or a claim is refused and the helper stops with a failure.
  static void ReachAndClaimFree(int reached, int claimed) {
    run::SectorProgress::NoteCompletedIn(1, reached);
    for (int i = 0; i < claimed; ++i) ASSERT_TRUE(BattlePassSystem::TryClaim(i, false));
  }

  FixedStepDriver driver{1.0 / 30.0};
  ui::Canvas* canvas = nullptr;
};

TEST_F(PassLadderViewTest, PoolHoldsTheVisibleRowsPlusTheBuffer) {
  // A view of 1000 spans 1000 / 230 = 4.35 rows, so up to 5, plus 1 for a row cut at the edge and
  // 1 buffer row on either side: 8. A view of 460 spans exactly 2, which gives 5. The pool never
  // exceeds the number of tiers, hence 5 and 0 in the other cases.
  struct Case {
    int tiers;
    float view_h;
    int rows;
  } cases[] = {{18, 1000, 8}, {5, 1000, 5}, {18, 460, 5}, {0, 1000, 0}};
  for (const Case& c : cases) {
    BattlePassSystem::SetConfig(Ladder(c.tiers));
    BattlePassPopup* p = Open(c.view_h);
    EXPECT_EQ(p->poolSize(), c.rows) << c.tiers << " tiers, view " << c.view_h;
    // The popup is removed and a frame run before the next case, so that two popups do not stand
    // on the canvas together.
    Destroy(p->gameObject());
    driver.RunFrames(1);
  }
}

TEST_F(PassLadderViewTest, OpeningCentresTheFirstClaimableTierOrElseTheNextGoal) {
  // Content height 100 + 100 + 150 x 18 + 80 x 17 = 4260; the view is 1000, so at most 3260.
  struct Case {
    int reached, claimed;
    float y;
  } cases[] = {
      {8, 7, 100 + 230 * 7 - 425.0f},  // tier 7 is claimable, 0 .. 6 claimed
      {4, 4, 100 + 230 * 4 - 425.0f},  // nothing claimable, 0 .. 3 reached: the next goal
      {18, 18, 3260},                  // all claimed: the last tier, as far as the range allows
      {0, 0, 0},
  };
  for (const Case& c : cases) {
    // The record and the best planet both go back to nothing, as claims or progress left by the
    // previous case would move the focus.
    BattlePassSystem::DropCache();
    Prefs().DeleteKey(BattlePassSystem::kPrefsKey);
    run::SectorProgress::SetBest(1, 0);
    ReachAndClaimFree(c.reached, c.claimed);
    BattlePassPopup* p = Open();
    EXPECT_FLOAT_EQ(p->contentY(), c.y) << c.reached << " reached, " << c.claimed << " claimed";
    Destroy(p->gameObject());
    driver.RunFrames(1);
  }
}

TEST_F(PassLadderViewTest, FillReachesTheMiddleOfTheLastReachedRow) {
  BattlePassPopup* p = Open();
  // The track ends at the bottom edge of the last row, 4160 units down, and leaves out the bottom
  // padding of the content.
  EXPECT_FLOAT_EQ(p->FillTrack->sizeDelta().y, 100 + 150 * 18 + 80 * 17);
  EXPECT_FLOAT_EQ(p->FillBar->sizeDelta().y, 0);
  run::SectorProgress::NoteCompletedIn(1, 1);
  // The middle of tier 0's row is 100 + 75 = 175, and two tiers further it is 175 + 460 = 635. The
  // open popup follows the progress by itself, with no call to refresh it.
  EXPECT_FLOAT_EQ(p->FillBar->sizeDelta().y, 175);
  run::SectorProgress::NoteCompletedIn(1, 3);
  EXPECT_FLOAT_EQ(p->FillBar->sizeDelta().y, 175 + 230 * 2);
  // A bar turned across the list takes the length as its width.
  p->FillBar->transform()->setLocalRotationZ(90);
  const float h = p->FillBar->sizeDelta().y;
  // Turning the bar raises no change signal, so the refresh is called by hand. It writes the 635
  // units to the width and leaves the height as it was.
  p->RefreshFill();
  EXPECT_FLOAT_EQ(p->FillBar->sizeDelta().x, 175 + 230 * 2);
  EXPECT_FLOAT_EQ(p->FillBar->sizeDelta().y, h);
}

TEST_F(PassLadderViewTest, CellsShowLockedClaimableAndClaimedStates) {
  run::SectorProgress::NoteCompletedIn(1, 2);
  BattlePassPopup* p = Open();
  BattlePassRowUI* row0 = nullptr;
  // The row is looked up by its tier, since a slot's index in the pool is no promise of what it
  // shows.
  for (std::size_t i = 0; i < p->pool().size(); ++i)
    if (p->slotTiers()[i] == 0) row0 = p->pool()[i].get();
  ASSERT_NE(row0, nullptr);
  BattlePassRewardUI* free = row0->Free.get();
  BattlePassRewardUI* premium = row0->Premium.get();
  // The premium side is reached but locked until the pass is bought.
  EXPECT_TRUE(premium->LockedBadge->activeSelf());
  EXPECT_FALSE(premium->Button->interactable());
  EXPECT_EQ(premium->Notification->state(), widgets::NotificationState::NotActive);
  // A reached premium cell keeps the claimable colour while locked; the badge and the disabled
  // button carry the difference.
  EXPECT_EQ(premium->Background->color(), premium->ClaimableColor);
  EXPECT_TRUE(free->Button->interactable());
  EXPECT_EQ(free->Notification->state(), widgets::NotificationState::Active);
  EXPECT_FALSE(free->ClaimedBadge->activeSelf());

  // The claim runs through the system, and the cells, the notification and the level cell all
  // change without a relayout from the test.
  free->OnClicked();
  EXPECT_TRUE(free->ClaimedBadge->activeSelf());
  EXPECT_FALSE(free->Button->interactable());
  EXPECT_EQ(free->Background->color(), free->ClaimedColor);
  EXPECT_EQ(free->Notification->state(), widgets::NotificationState::NotActive);
  // With the free side taken and premium not bought, the row has nothing left to claim, so its
  // level cell turns to the claimed colour. The purchase below opens the premium side and turns it
  // back.
  EXPECT_EQ(row0->Level->Background->color(), row0->Level->ClaimedColor);

  BattlePassSystem::GrantPremium();
  EXPECT_FALSE(premium->LockedBadge->activeSelf());
  EXPECT_TRUE(premium->Button->interactable());
  EXPECT_FALSE(p->BuyButton->gameObject()->activeSelf());
  EXPECT_EQ(row0->Level->Background->color(), row0->Level->ClaimableColor);
}

TEST_F(PassLadderViewTest, ScrollingLessThanARowRebindsNothing) {
  BattlePassPopup* p = Open();
  const int binds = p->bindCount();
  // On a fresh save the list starts at 0. A move to 100 stays within the same row step, so the
  // pool still covers the same tiers.
  p->SetContentY(p->contentY() + 100);
  EXPECT_EQ(p->bindCount(), binds);
  p->SetContentY(1500);
  EXPECT_GT(p->bindCount(), binds);
  // Every pooled row sits at its tier's place and shows it.
  const int first = static_cast<int>(std::floor((1500 - 100) / 230.0f)) - 1;
  std::vector<int> shown = p->slotTiers();
  // Reused slots can hold the tiers in any order, so they are sorted before being compared with
  // the consecutive run.
  std::sort(shown.begin(), shown.end());
  for (int i = 0; i < p->poolSize(); ++i) EXPECT_EQ(shown[static_cast<std::size_t>(i)], first + i);
  for (std::size_t i = 0; i < p->pool().size(); ++i) {
    const int tier = p->slotTiers()[i];
    // Positions run downwards from the top of the content and are therefore negative: tier 5 sits
    // at -(100 + 1150) = -1250.
    EXPECT_FLOAT_EQ(p->pool()[i]->GetComponent<ui::RectTransform>()->anchoredPosition().y, -(100.0f + 230.0f * tier));
    EXPECT_EQ(p->pool()[i]->Free->tierIndex(), tier);
  }
}

TEST_F(PassLadderViewTest, RewardSlotsRefillOnlyForANewTier) {
  BattlePassPopup* p = Open();
  BattlePassRewardUI* cell = p->pool()[0]->Free.get();
  const int fills = cell->slotFills();
  // A forced relayout binds the rows again, but a cell that keeps its tier does not fill its
  // reward slots a second time.
  p->Relayout(true);
  EXPECT_EQ(cell->slotFills(), fills);
  EXPECT_EQ(cell->Slots[0].AmountText->text(), "1");
  // The side has a single reward, so the second slot is switched off.
  EXPECT_FALSE(cell->Slots[1].Root->activeSelf());
}

TEST_F(PassLadderViewTest, PriceAndPurchaseGoThroughTheStoreOnlyOnceItIsUp) {
  std::vector<std::string> bought;
  StoreFront::Purchase = [&](const std::string& id) { bought.push_back(id); };
  BattlePassPopup* p = Open();
  EXPECT_EQ(p->PriceText->text(), "Not available");
  EXPECT_FALSE(p->BuyButton->interactable()) << "drawn disabled while there is no price";
  // Calls the handler directly, past the disabled button, to show that it refuses by itself while
  // there is no price.
  p->OnBuyClicked();
  EXPECT_TRUE(bought.empty());
  // Answers for the pass's own product id alone, so asking for a different id would leave the
  // price unavailable.
  StoreFront::PriceOf = [](const std::string& id) -> std::optional<StorePrice> {
    if (id == "brasko.battlepass") return StorePrice{"4.99", "USD"};
    return std::nullopt;
  };
  // Setting the hook changes nothing on screen; the open popup reads the price again when the
  // products are announced.
  StoreFront::ProductsReady.Emit();
  EXPECT_NE(p->PriceText->text().find("4.99"), std::string::npos) << p->PriceText->text();
  EXPECT_TRUE(p->BuyButton->interactable());
  p->OnBuyClicked();
  EXPECT_EQ(bought, std::vector<std::string>{"brasko.battlepass"});
}

TEST_F(PassLadderViewTest, HudBadgeFollowsWhetherAnythingIsClaimable) {
  ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
  BattlePassButtonUI* button = BuildBattlePassButton(hud);
  // A frame is run before the badge is first read. After that it follows progress and claims at
  // once, with no further frames.
  driver.RunFrames(1);
  EXPECT_EQ(button->Notification->state(), widgets::NotificationState::NotActive);
  run::SectorProgress::NoteCompletedIn(1, 1);
  EXPECT_EQ(button->Notification->state(), widgets::NotificationState::Active);
  ASSERT_TRUE(BattlePassSystem::TryClaim(0, false));
  EXPECT_EQ(button->Notification->state(), widgets::NotificationState::NotActive);
}

TEST_F(PassLadderViewTest, TheButtonOpensThePopupThroughTheFactory) {
  auto* popups = gameui::GamePopupController::Create();
  std::vector<std::string> features;
  BattlePassSystem::Installed.feature_used = [&](const std::string& f) { features.push_back(f); };
  // Connects the button's request to this popup controller, and also loads the shipped ladder over
  // the fixture's own.
  InstallBattlePassScreens(popups, ORV_SOURCE_DIR "/assets");
  ui::Canvas* hud = kit::MakeCanvas(kit::CanvasPreset::Hud);
  BattlePassButtonUI* button = BuildBattlePassButton(hud);
  driver.RunFrames(1);
  button->Button->onClick.Emit();
  driver.RunFrames(2);
  EXPECT_TRUE(popups->HasPopupOfType<BattlePassPopup>());
  EXPECT_EQ(features, std::vector<std::string>{"battle_pass_open"});
  auto* open = dynamic_cast<BattlePassPopup*>(popups->ActivePopup());
  ASSERT_NE(open, nullptr);
  EXPECT_EQ(open->TitleText->text(), "Battle Pass");
  open->Close();
  driver.RunFrames(2);
  EXPECT_FALSE(popups->HasPopupOfType<BattlePassPopup>());
  // The installed factory works with the controller made in this test, and the fixture's TearDown
  // does not clear it.
  PopupFactory::Installed = {};
}

TEST_F(PassLadderViewTest, TitleCloseAndBuyStayOnEveryPhoneShape) {
  for (const test_support::ScreenShape shape : test_support::kPhoneShapes) {
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    // The scene was just reset for the new screen size, so the canvas from the fixture or the
    // previous shape can no longer be used.
    canvas = kit::MakeCanvas(kit::CanvasPreset::Popup);
    GameObject* go = BattlePassPopup::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    auto* p = go->GetComponent<BattlePassPopup>();
    // The template's own layout is kept here, unlike in Open, because its fit to the screen is
    // what is being tested.
    p->Init({});
    driver.RunFrames(2);
    const std::string at = std::to_string(shape.width) + "x" + std::to_string(shape.height);
    // The casts bring the three different component types to one pointer type, which the braced
    // list needs.
    for (const Component* c : {static_cast<const Component*>(p->TitleText.get()), static_cast<const Component*>(p->CloseButton.get()),
                               static_cast<const Component*>(p->BuyButton.get())})
      EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(c->gameObject()), shape)) << c->gameObject()->name() << " at " << at;
    // The ladder between them keeps room for at least a tier.
    EXPECT_GE(p->ScrollRect->GetComponent<ui::RectTransform>()->rect().height, 150) << at;
  }
}

}  // namespace
}  // namespace orv::test
