// The weapon upgrade popups' trees: cards and rows follow reveals, purchases and points.
#include <gtest/gtest.h>

#include "tests/game/progression/weapon_meta/weapon_upgrade_views_fixture.h"
#include "tests/support/popup_shapes.h"

namespace orv::test {
namespace {

using progression::WeaponUpgradeInfoElementUI;
using progression::WeaponUpgradeInfoPopup;
using progression::WeaponUpgradePopup;

class WeaponUpgradeViewsTest : public WeaponUpgradeViewsBase<> {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    SetUpViews();
  }
  void TearDown() override {
    TearDownViews();
    RunTest::TearDown();
  }
  static std::string Text(const Ref<ui::Label>& l) { return l ? l->text() : std::string("<none>"); }
};

// Follows one open popup from nothing revealed to one reveal and one purchase. The popup is never
// reopened, so each changed text or button shows that it refreshed itself from the player data.
TEST_F(WeaponUpgradeViewsTest, GridShowsTenCardsInRevealOrderAndFollowsReveals) {
  auto* popup = Open<WeaponUpgradePopup>(WeaponUpgradePopup::MakeTemplate());
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->cards().size(), 10u);
  for (std::size_t i = 0; i < 10; ++i) {
    const auto& c = popup->cards()[i];
    EXPECT_EQ(c->kind(), PrestigeSystem::WeaponOrder[i]);
    EXPECT_TRUE(c->LockedOverlay->activeSelf());
    EXPECT_FALSE(c->Button->interactable());
    EXPECT_EQ(Text(c->LevelText), "Lv. 0");
  }
  // Nothing revealed: the first set has no reveal price, so the formula's 93.
  EXPECT_NE(Text(popup->SummonCostText).find("93"), std::string::npos);
  // The balance is still zero here, below the price of 93, so the button is disabled.
  EXPECT_FALSE(popup->SummonButton->interactable());

  PlayerData::AwardPrestige(200, "test");
  EXPECT_TRUE(popup->SummonButton->interactable());
  // The click goes through the real payment: 200 points less 93 leaves 107, and the next reveal is
  // then priced at 104.
  popup->OnSummonClicked();
  PlayerData::SetWeaponBoughtCount(AttackKind::Basic, 1);
  const auto& laser = popup->cards()[0];
  EXPECT_FALSE(laser->LockedOverlay->activeSelf());
  EXPECT_TRUE(laser->Button->interactable());
  // A revealed weapon shows its bought count plus one, so one purchase reads as level 2, while the
  // locked cards above read 0.
  EXPECT_EQ(Text(laser->LevelText), "Lv. 2");
  EXPECT_NE(Text(popup->SummonCostText).find("104"), std::string::npos);
  EXPECT_EQ(PlayerData::Prestige(), 200 - 93);
  // Tapping a locked card does nothing; without a popup factory neither does a revealed one.
  popup->cards()[1]->OnButtonClicked();
  laser->OnButtonClicked();
  EXPECT_FALSE(popup->infoOpen());
}

TEST_F(WeaponUpgradeViewsTest, FreeRevealAndTheEndOfTheOrder) {
  bool free = true;
  // The hook captures free by reference, so setting the variable to false later ends the offer
  // without installing a new hook.
  progression::WeaponUpgradeHooks.free_weapon_summon = [&] { return free; };
  auto* popup = Open<WeaponUpgradePopup>(WeaponUpgradePopup::MakeTemplate());
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(popup->SummonCostText), "Unlock free");
  EXPECT_TRUE(popup->SummonButton->interactable());
  EXPECT_TRUE(popup->SummonTutorial->wantsPlay());
  popup->OnSummonClicked();
  EXPECT_TRUE(PrestigeSystem::IsWeaponUnlocked(0));
  // The reveal succeeded with no points, and the balance must not drop below zero because of it.
  EXPECT_EQ(PlayerData::Prestige(), 0);
  free = false;
  // Starts at 1 because the click above already revealed index 0. The nine further reveals succeed
  // on a zero balance and bring the popup to the end of the order, where no price remains to show.
  for (int i = 1; i < 10; ++i) ASSERT_TRUE(PrestigeSystem::TrySummonWeapon(true));
  EXPECT_EQ(Text(popup->SummonCostText), "Max");
  EXPECT_FALSE(popup->SummonButton->interactable());
  EXPECT_FALSE(popup->SummonTutorial->wantsPlay());
}

TEST_F(WeaponUpgradeViewsTest, ListRowsShowStateAndBuyingUnlocksTheNextRow) {
  PrestigeSystem::TrySummonWeapon(true);
  // Two purchases split the five rows into three states: rows 0 and 1 are owned, row 2 is for
  // sale, and rows 3 and 4 wait for the row before them.
  PlayerData::SetWeaponBoughtCount(AttackKind::ScatterBurst, 2);
  PlayerData::AwardPrestige(1000, "test");
  // The template is wrapped so that Weapon is set before Open calls Init. Setting it on the
  // returned popup would come too late for the title and rows checked below.
  auto* popup = Open<WeaponUpgradeInfoPopup>([] {
    GameObject* go = WeaponUpgradeInfoPopup::MakeTemplate()();
    go->GetComponent<WeaponUpgradeInfoPopup>()->Weapon = AttackKind::ScatterBurst;
    return go;
  });
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(Text(popup->TitleText), "Scatter Burst");
  const auto& rows = popup->rows();
  ASSERT_EQ(rows.size(), 5u);
  // Reduces a row to one string. The lock is tested first because it overrides the rest; after
  // that, a "buy " prefix marks a button that can be pressed, and an owned or unaffordable row
  // gives its bare cost text.
  auto state = [&](std::size_t i) {
    const auto& r = rows[i];
    if (r->LockedOverlay->activeSelf()) return std::string("locked");
    return r->UpgradeButton->interactable() ? "buy " + Text(r->CostText) : Text(r->CostText);
  };
  EXPECT_NE(state(0).find("Upgraded"), std::string::npos);
  EXPECT_NE(state(1).find("Upgraded"), std::string::npos);
  // The product is about 90.3, shown as 90. rfind with position 0 tests for a prefix, so whatever
  // follows the number in the label doesn't matter.
  EXPECT_EQ(state(2).rfind("buy Upgrade 90", 0), 0u) << state(2);  // 39 x 1.05^6 x 1.2^3
  EXPECT_EQ(state(3), "locked");
  EXPECT_FALSE(rows[3]->UpgradeButton->gameObject()->activeSelf());
  EXPECT_FALSE(rows[3]->CostText->gameObject()->activeSelf());
  EXPECT_EQ(Text(rows[0]->NameText), "Pellets");
  EXPECT_EQ(Text(rows[0]->DescriptionText), "Each burst fires more pellets.");
  // The starting value comes from row 0, the earlier entry for the same parameter. Damage in row 2
  // has no earlier entry, so it starts from x1.
  EXPECT_EQ(Text(rows[3]->EffectText), "6 \u2192 7");
  EXPECT_EQ(Text(rows[2]->EffectText), "x1 \u2192 x1.25");

  // The bought count goes from 2 to 3, which turns row 2 into an owned row and moves the offer on
  // to row 3. Row 4 stays locked, since only one row is for sale at a time.
  rows[2]->OnBuyClicked();
  EXPECT_NE(state(2).find("Upgraded"), std::string::npos);
  EXPECT_EQ(state(3).rfind("buy Upgrade", 0), 0u) << state(3);
  EXPECT_EQ(state(4), "locked");

  // Points gone: the next row stays but cannot be bought.
  StoreRecord([](PlayerDataDto& d) {
    // The record repeats the three purchases already made, so the points are the only thing that
    // differs for the rows.
    d.Prestige = 0;
    d.WeaponMetaUnlockCount = 1;
    d.WeaponUpgradeStates = {{AttackKind::ScatterBurst, 3}};
  });
  // The record was written behind PlayerData's back, so the cached copy has to go before the event
  // makes the popup read again. With the order reversed, the rows would refresh from the old
  // balance.
  PlayerData::DropCache();
  PlayerData::PrestigeChanged.Emit(0);
  EXPECT_FALSE(rows[3]->UpgradeButton->interactable());
  // Calls the handler directly, past the disabled button, to show that the purchase itself is
  // refused without points: the count stays at 3.
  rows[3]->OnBuyClicked();
  EXPECT_EQ(PrestigeSystem::WeaponBoughtCount(AttackKind::ScatterBurst), 3);
}

TEST_F(WeaponUpgradeViewsTest, AWeaponWithoutUpgradesOpensAnEmptyList) {
  auto* popup = Open<WeaponUpgradeInfoPopup>([] {
    GameObject* go = WeaponUpgradeInfoPopup::MakeTemplate()();
    // Mortar has no set in the fixture's configuration. The popup must still open, with no rows,
    // rather than fail.
    go->GetComponent<WeaponUpgradeInfoPopup>()->Weapon = AttackKind::Mortar;
    return go;
  });
  ASSERT_NE(popup, nullptr);
  EXPECT_TRUE(popup->rows().empty());
}

// Both popups on every phone shape, landscape included: on a short screen their lists scroll
// instead of the whole popup shrinking its type below the readable size.
TEST_F(WeaponUpgradeViewsTest, PopupsFitEveryPhoneShapeWithReadableText) {
  // One reveal puts both kinds of card, revealed and locked, into the shapes measured below.
  PrestigeSystem::TrySummonWeapon(true);
  test_support::ExpectReadableOnEveryShape([](ui::Canvas* canvas) {
    GameObject* go = WeaponUpgradePopup::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    go->GetComponent<WeaponUpgradePopup>()->Init({});
    return go;
  });
  // Landscape: five columns, every card in view without a scroll; portrait keeps two.
  for (const test_support::ScreenShape shape : {test_support::ScreenShape{1280, 720}, test_support::ScreenShape{720, 1280}}) {
    // Each shape gets a new scene, so the fonts are requested again and the canvas is created at
    // the new size before the popup is built.
    test_support::ResetHeadlessUiScene(shape.width, shape.height);
    ui::fonts::EnsureSystemFonts();
    GameObject* go = WeaponUpgradePopup::MakeTemplate()();
    go->transform()->SetParent(ui::kit::MakeCanvas(ui::kit::CanvasPreset::Popup)->transform(), false);
    auto* p = go->GetComponent<WeaponUpgradePopup>();
    p->Init({});
    // A few frames run first so that positions and font sizes are read after the popup has been
    // updated, not straight after Init.
    FixedStepDriver{1.0 / 30.0}.RunFrames(3);
    // Only the orientation decides the layout: 1280 x 720 is wide, 720 x 1280 is not.
    EXPECT_EQ(p->wide(), shape.width > shape.height);
    for (const auto& card : p->cards()) {
      EXPECT_TRUE(test_support::OnScreen(ui::RectTransform::On(card->gameObject()), shape)) << shape.width;
      // One size for every name, the one the longest fits at.
      EXPECT_FLOAT_EQ(card->NameText->activeFontSize(), p->cards().front()->NameText->activeFontSize()) << shape.width;
    }
  }
  test_support::ExpectReadableOnEveryShape([](ui::Canvas* canvas) {
    GameObject* go = WeaponUpgradeInfoPopup::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    auto* p = go->GetComponent<WeaponUpgradeInfoPopup>();
    // ScatterBurst has the longer of the two configured lists, five rows against two. Weapon is
    // set before Init here as well, for the same reason as in the list test.
    p->Weapon = AttackKind::ScatterBurst;
    p->Init({});
    return go;
  });
}

}  // namespace
}  // namespace orv::test
