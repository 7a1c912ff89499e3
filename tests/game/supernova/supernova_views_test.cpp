// The supernova screens headless: the Supernova sub-tab inside the prestige page, its rows and
// gate, a supernova performed through the popup, the weapons popup and a weapon's ladder.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/tween.h"
#include "engine/input/input.h"
#include "game/localization/localization.h"
#include "game/progression/prestige_system.h"
#include "game/progression/views/prestige_page.h"
#include "game/progression/weapon_meta/weapon_meta_effects.h"
#include "game/seams/popup_hooks.h"
#include "game/supernova/supernova_effects.h"
#include "game/supernova/supernova_system.h"
#include "game/supernova/views/supernova_info_popup.h"
#include "game/supernova/views/supernova_view.h"
#include "game/supernova/views/supernova_weapon_upgrade_popup.h"
#include "game/supernova/views/supernova_weapons_popup.h"
#include "game/ui/game_popup_controller.h"
#include "tests/game/run/driver_fixture.h"
#include "tests/support/popup_shapes.h"

namespace orv::test {
namespace {

using progression::PrestigePage;
using progression::PrestigePageHooks;
using progression::PrestigePageTab;

// The prestige page reaches the supernova layer through PrestigePageHooks, so SetUp wires those
// hooks to the real system and view. Tests then open the page or a popup, look its component up
// with Find, emit clicks and step time with Frames.
class SupernovaViewsTest : public DriverTest {
 protected:
  void SetUp() override {
    DriverTest::SetUp();
    Input::SetScreenSize(720, 1280);
    Prefs().SetString("loc_language", "en");
    Loc::ForceInvariantCulture();
    // Both systems are cleared before Install, so it does not build on what an earlier test left
    // installed.
    SupernovaSystem::ResetForTests();
    PrestigeSystem::Installed = {};
    SupernovaSystem::Install();
    // Reset has to come before the assignments below, or it would wipe them.
    PrestigePageHooks::Reset();
    PrestigePageHooks::SupernovaEnabled = [] { return SupernovaSystem::Enabled(); };
    PrestigePageHooks::SupernovaUnlocked = [] { return SupernovaSystem::IsUnlocked(); };
    PrestigePageHooks::BuildSupernovaView = [](GameObject* root, float top) { supernova::SupernovaView::Build(root, top); };
    // Refusal messages land in a vector instead of on screen. The lambda holds this fixture, which
    // is one reason TearDown resets the hooks.
    PrestigePageHooks::ShowWarning = [this](const std::string& m) { warnings.push_back(m); };
    supernova::InstallScreenReaders();
    // Opening a popup looks its template up by the kind's name, so the three used here are
    // registered before a test opens one.
    popups = gameui::GamePopupController::Create();
    *popups->Field("SupernovaInfoPopup") = supernova::SupernovaInfoPopup::MakeTemplate();
    *popups->Field("SupernovaWeaponsPopup") = supernova::SupernovaWeaponsPopup::MakeTemplate();
    *popups->Field("SupernovaWeaponUpgradePopup") = supernova::SupernovaWeaponUpgradePopup::MakeTemplate();
  }
  void TearDown() override {
    PrestigePageHooks::Reset();
    anim::Tweens::Clear();
    DriverTest::TearDown();
    PopupFactory::Installed = {};
    SupernovaSystem::ResetForTests();
    PrestigeSystem::Installed = {};
    // These handlers are static and outlive the fixture; left set, they could carry a bought bonus
    // into the damage or slot counts of later tests.
    SupernovaEffectHooks::WeaponSlotBonusHandler = nullptr;
    SupernovaEffectHooks::AllWeaponDamageMultHandler = nullptr;
    SupernovaEffectHooks::WeaponDamageMultHandler = nullptr;
    SupernovaEffectHooks::FleetDamageMultHandler = nullptr;
    SupernovaEffectHooks::OnInvalidate = nullptr;
  }
  // Unlocks galaxies 2 to 15, the progress these tests need for the supernova layer to be open.
  // Without it the sub-tab would not be offered.
  static void Open() {
    for (std::int32_t g = 2; g <= 15; ++g) run::SectorProgress::UnlockGalaxy(g);
  }
  // Follows the page's life in order: build, Init, shown, then one frame for the layout and first
  // updates to run.
  PrestigePage* BuildPage() {
    auto* page = PrestigePage::Build()->GetComponent<PrestigePage>();
    page->Init(nullptr);
    page->OnPageShown();
    Frames(1);
    return page;
  }
  // Answers the first component of the type, or null when there is none, so callers assert on it
  // before use. With two popups of one type alive the choice would be ambiguous.
  template <typename T>
  T* Find() {
    auto found = FindObjectsOfType<T>();
    return found.empty() ? nullptr : found.front();
  }
  // Emits the click event directly, with no pointer input, so the tests check interactable()
  // separately. A failed ASSERT leaves only this helper; the calling test runs on.
  static void Click(const Ref<ui::Button>& b) {
    ASSERT_TRUE(b);
    b->onClick.Emit();
  }

  gameui::GamePopupController* popups = nullptr;
  std::vector<std::string> warnings;
};

TEST_F(SupernovaViewsTest, TheSubTabShowsTheUpgradesAndKeepsTheTabsToSwitchBack) {
  Open();
  PrestigePage* page = BuildPage();
  ASSERT_TRUE(page->SubTabSelector->gameObject()->activeSelf());
  page->SubTabSelector->Select(PrestigePageTab::Supernova, true);
  Frames(1);
  EXPECT_FALSE(page->PrestigeRoot->activeSelf());
  EXPECT_TRUE(page->SupernovaRoot->activeSelf());
  // The selector is not inside the hidden prestige body.
  EXPECT_TRUE(page->SubTabSelector->gameObject()->activeInHierarchy());
  auto* view = Find<supernova::SupernovaView>();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->RowCount(), 5);
  EXPECT_EQ(view->DarkMatterBalanceText->text(), "<sprite=16>0");
  // A first supernova is always possible once the layer is open.
  EXPECT_TRUE(view->SupernovaButton->interactable());
  EXPECT_FALSE(view->RequirementObject->activeSelf());
  page->SubTabSelector->Select(PrestigePageTab::Prestige, true);
  EXPECT_TRUE(page->PrestigeRoot->activeSelf());
}

TEST_F(SupernovaViewsTest, RowsNameTheirUpgradeAndRefusalsSayWhy) {
  Open();
  BuildPage();
  auto rows = FindObjectsOfType<supernova::SupernovaUpgradeElementUI>(true);
  ASSERT_EQ(rows.size(), 5u);
  supernova::SupernovaUpgradeElementUI* pp = nullptr;
  // Rows are matched by their own index, since the order of the search result is not relied on.
  for (auto* r : rows)
    if (r->index() == 0) pp = r;
  ASSERT_NE(pp, nullptr);
  EXPECT_EQ(pp->NameText->text(), "PP Multiplier");
  EXPECT_EQ(pp->LevelText->text(), "Lv. 1");
  EXPECT_EQ(pp->CostText->text(), "Upgrade <sprite=16>50");
  EXPECT_FALSE(pp->UpgradeButton->interactable());
  // The balance is 0 against a price of 50 and the button is disabled, so the handler is called
  // directly to show that it refuses by itself and says why.
  pp->OnUpgradeClicked();
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_EQ(warnings.back(), Loc::Get("Messages.NotEnoughDarkMatter"));

  // 60 covers the price of 50 and leaves 10. The row is read again without a frame in between, so
  // it has to refresh as the balance changes.
  PlayerData::AwardDarkMatterPackBonus(60, "test");
  EXPECT_TRUE(pp->UpgradeButton->interactable());
  Click(pp->UpgradeButton);
  EXPECT_EQ(PlayerData::DarkMatter(), 10);
  EXPECT_EQ(pp->LevelText->text(), "Lv. 2");
  PlayerData::SetSupernovaUpgradeLevel(0, 5);
  EXPECT_EQ(pp->CostText->text(), "Max");
  // Only 10 dark matter is left, so this also pins the order of the reasons: being maxed is
  // reported ahead of a short balance.
  pp->OnUpgradeClicked();
  EXPECT_EQ(warnings.back(), Loc::Get("Messages.SupernovaUpgradeMaxed"));
  EXPECT_NE(warnings.back(), Loc::Get("Messages.NotEnoughDarkMatter"));
}

TEST_F(SupernovaViewsTest, ThePopupShowsTheRewardAndPerformsTheSupernova) {
  Open();
  int closed = 0;
  popups->Open(supernova::SupernovaInfoPopup::Kind, [&] { ++closed; }, false);
  Frames(1);
  auto* popup = Find<supernova::SupernovaInfoPopup>();
  ASSERT_NE(popup, nullptr);
  EXPECT_EQ(popup->BaseRewardText->text(), "<sprite=16>100");
  EXPECT_EQ(popup->PackMultText->text(), Loc::Get("Common.Disabled"));
  EXPECT_EQ(popup->TotalMultText->text(), "x1.0");
  EXPECT_TRUE(popup->SupernovaButton->interactable());
  // The base reward of 100 at a total multiplier of x1.0 is what arrives as the balance of 100
  // below.
  Click(popup->SupernovaButton);
  // The close callback is counted only after these frames, which give the popup time to go away.
  Frames(30);
  EXPECT_EQ(PlayerData::SupernovaCount(), 1);
  EXPECT_EQ(PlayerData::DarkMatter(), 100);
  EXPECT_EQ(closed, 1);
}

// Lifetime points in the notation the prestige screens use, not a run of seven digits.
TEST_F(SupernovaViewsTest, ThePopupWritesLifetimePointsInTheGamesNotation) {
  Open();
  // What the current run would add on top of the stored lifetime total. Each case stores its
  // target minus this amount, because the popup shows the sum: if the run were worth 10, storing
  // 940 would show 950.
  const double run = SupernovaSystem::LifetimePrestigePointsAfterRun();
  struct Case {
    double lifetime;
    std::string text;
  } cases[] = {{2400124 - run, "2.40M"}, {950 - run, "950"}, {1e18 - run, Methods::NotateInt(BigDouble(1e18), 2)}};
  for (const Case& c : cases) {
    Metrics::SetValue("lifetime_prestige_points", c.lifetime);
    popups->Open(supernova::SupernovaInfoPopup::Kind, nullptr, false);
    Frames(1);
    auto* popup = Find<supernova::SupernovaInfoPopup>();
    ASSERT_NE(popup, nullptr);
    const std::string text = popup->LifetimePrestigeText->text();
    // Compares only what follows the sprite tag. Should the text hold no '>', find gives npos,
    // npos + 1 wraps to 0 and the whole text is compared.
    EXPECT_EQ(text.substr(text.find('>') + 1), c.text) << c.lifetime;
    // The popup is closed and given time to vanish, so that the next round's Find cannot return
    // this one with the old value.
    popups->ClosePopup(popup, nullptr);
    Frames(30);
  }
}

TEST_F(SupernovaViewsTest, WeaponCardsUnlockAndOpenTheirLadder) {
  Open();
  popups->Open(supernova::SupernovaWeaponsPopup::Kind, nullptr, false);
  Frames(1);
  auto* popup = Find<supernova::SupernovaWeaponsPopup>();
  ASSERT_NE(popup, nullptr);
  ASSERT_EQ(popup->Cards().size(), 5u);
  EXPECT_EQ(popup->TopRow->childCount(), 3);
  EXPECT_EQ(popup->BottomRow->childCount(), 2);
  auto* black_hole = popup->Cards()[0].get();
  EXPECT_EQ(black_hole->kind(), AttackKind::BlackHole);
  EXPECT_FALSE(black_hole->UnlockButton->interactable());
  // Pays for both purchases of this test: 20 for the first unlock, then 300 for the first rung of
  // the ladder.
  PlayerData::AwardDarkMatterPackBonus(20 + 300, "test");
  EXPECT_TRUE(black_hole->UnlockButton->interactable());
  Click(black_hole->UnlockButton);
  EXPECT_TRUE(SupernovaSystem::IsWeaponUnlocked(AttackKind::BlackHole));
  EXPECT_EQ(black_hole->LevelText->text(), "Lv. 1");
  EXPECT_FALSE(black_hole->UnlockButton->gameObject()->activeSelf());
  // The next card's price is the second unlock's.
  EXPECT_EQ(popup->Cards()[1]->UnlockCostText->text(), "Unlock <sprite=16>350");

  Click(black_hole->Button);
  Frames(1);
  auto* ladder = Find<supernova::SupernovaWeaponUpgradePopup>();
  ASSERT_NE(ladder, nullptr);
  ASSERT_EQ(ladder->Rows().size(), 6u);
  EXPECT_TRUE(ladder->Rows()[0]->UpgradeButton->interactable());
  // A rung stays under its overlay until the one before it is bought.
  EXPECT_TRUE(ladder->Rows()[1]->LockedOverlay->activeSelf());
  Click(ladder->Rows()[0]->UpgradeButton);
  EXPECT_EQ(SupernovaSystem::WeaponBoughtCount(AttackKind::BlackHole), 1);
  EXPECT_EQ(ladder->Rows()[0]->CostText->text(), Loc::Get("UI.Prestige.Upgraded"));
  // Buying the first rung spends the last 300, so the second is no longer locked but still cannot
  // be bought: the overlay tells the order, the button the price.
  EXPECT_FALSE(ladder->Rows()[1]->LockedOverlay->activeSelf());
  EXPECT_FALSE(ladder->Rows()[1]->UpgradeButton->interactable());  // 900 is not covered
}

// The ladder on every phone shape, landscape included: on a short screen its rungs scroll
// instead of the whole popup shrinking its type below the readable size.
TEST_F(SupernovaViewsTest, LadderFitsEveryPhoneShapeWithReadableText) {
  test_support::ExpectReadableOnEveryShape([](ui::Canvas* canvas) {
    // MakeTemplate returns a factory; the second pair of parentheses runs it and gives the popup
    // object.
    GameObject* go = supernova::SupernovaWeaponUpgradePopup::MakeTemplate()();
    go->transform()->SetParent(canvas->transform(), false);
    auto* p = go->GetComponent<supernova::SupernovaWeaponUpgradePopup>();
    // The weapon is set before Init, so the ladder is already chosen when the popup sets itself
    // up; no controller is involved here.
    p->Weapon = AttackKind::BlackHole;
    p->Init({});
    return go;
  });
}

}  // namespace
}  // namespace orv::test
